// The environment every child inherits: the active interpreter, its packages
// and the program's own Python package on the search paths, and UTF-8 streams.
#pragma once

#include <string>

#include "platform/platform.h"

struct RunEnvironment {
    std::string pythonPath;
    std::string path;
};

// What the rules remember from one call to the next.
struct PathMemory {
    std::string kept;        // the old PATH's entries kept so far, each followed by the separator
    std::string lastHead;    // the head the last call put in front
    bool userPythonPathRead = false;
    std::string userPythonPath;  // PYTHONPATH as the program found it at its first call
};

// Builds PYTHONPATH and the new PATH.
//
// PYTHONPATH is Scripts/libs (for the companion package) followed by what the
// user had in it when the program started. It never names the interpreter's own
// standard library or site-packages: every interpreter finds its own, and a
// script that starts another Python (a venv of another version, tox, a tool
// written in Python) must not make it import this one's.
//
// PATH is the interpreter's head (its folder, its scripts folder, Scripts/libs)
// followed by the old PATH's entries kept so far. An entry is kept once,
// whole-entry equal (C:\Tools stays beside C:\Tools\bin, /bin beside /usr/bin),
// unless it names a Python ("Python" in it) or was part of the last head, so
// that a change of interpreter leaves no folder of the old one behind.
RunEnvironment BuildRunEnvironment(const plat::InterpreterLayout& layout, const char* baseFolder,
                                   const char* oldPath, const char* oldPythonPath, PathMemory& memory);

// Sets the variables in the program's own environment for the interpreter at
// pypath and the program's base folder, logging each one. Returns 1.
int SetRunEnvironment(const char* pypath, const char* baseFolder);
