// The one Python interpreter used for every run, pip command and installer:
// its path (pypath in the settings), its version text (pyversion) and the
// folder that holds it. Which one it is gets decided at start-up, after an
// install, and when the user picks another in the "Python Version" dialog.
#pragma once

#include <stdint.h>

#include <atomic>

#include "pyenv/interpreter_rules.h"

// The drive the program's own Python folders are named from: the first letter
// B-Y (either case) of the folder, followed by a colon; "C:" when there is none.
void ComputeInstallDrive(const char* folder, char drive[3]);

// The install drive computed at start-up.
const char* InstallDrive();
void SetInstallDrive(const char* currentFolder);

// Set when an interpreter has been adopted; cleared when the fallback found none.
extern std::atomic<int32_t> g_interpreterReady;
// Set when the fallback found no interpreter. The timer opens the Installers
// dialog once because of it and clears it.
extern std::atomic<int32_t> g_interpreterMissing;
// The interpreters that the last Search installs found.
extern FoundInstalls g_foundInstalls;

// The folder that holds the adopted interpreter, ending with its separator;
// empty until one is adopted.
const char* InterpreterFolder();

// Makes path the interpreter: pypath, pyversion from versionText (see
// NormalizeVersionText), the interpreter folder, then the run environment.
// Does not write the settings file; callers acting on a user's choice do.
void AdoptInterpreter(const char* path, const char* versionText);

// For when pypath names no existing file: adopts the first of the program's
// own interpreters that exists (then, where the host says so, the one on PATH).
// Returns 1 when one was found; otherwise sets interpreter missing and leaves
// pypath as it was.
int FindFallbackInterpreter();

// The start-up check, also run after an install: makes sure pypath names an
// interpreter (through the fallback) and derives pyversion, "Ukn" when no rule
// tells it. Returns 1.
int CheckInterpreterVersion();

// Fills g_foundInstalls from the program's own folders, the folders beside the
// program, settings/pythoninstalls.txt (and PATH where the host searches it).
// Returns the number found.
int SearchInstalls();

// The same three, for the given places instead of the program's own.
InterpreterPlaces CurrentInterpreterPlaces();
int FindFallbackInterpreterIn(const InterpreterPlaces& places);
int CheckInterpreterVersionIn(const InterpreterPlaces& places);
int SearchInstallsIn(const InterpreterPlaces& places, FoundInstalls* found);
