// The rules of the interpreter search that need no file system: where this
// host keeps interpreters, the order in which they are tried, how version texts
// and labels are read, and the list of found installs.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "platform/platform.h"

// How this host lays out interpreters; see the table in interpreter_rules.cpp.
struct InterpreterHostPolicy {
    bool ownFoldersOnInstallDrive;  // else the base folder holds them
    const char* ownFolderFormat;    // root, folder code
    const char* baseFolderFormat;   // base folder: its fixed Python311 interpreter
    const char* besideFormat;       // base folder, name of a folder in it
    const char* listedFormat;       // a folder that holds the interpreter
    bool versionFromLayout;         // else from the interpreter's python3XY.dll
    bool searchesPath;              // the interpreter on PATH is the last resort
};
extern const InterpreterHostPolicy kInterpreterHost;

// Where interpreters are looked for.
struct InterpreterPlaces {
    std::string ownRoot;     // the program's own Python folders are named from it; no trailing separator
    std::string baseFolder;  // ends with a separator
    std::string searchPath;  // PATH where the host searches it, else empty
    // Where the host keeps more interpreters a user would expect in the list
    // (POSIX: pyenv's versions and the system's pythonX.Y); empty elsewhere.
    std::string pyenvRoot;
    std::string systemBin;
};

struct InterpreterCandidate {
    std::string path;
    std::string versionText;  // given to Adopt interpreter; empty: ask the interpreter's layout
};

std::string OwnFolderInterpreter(const std::string& ownRoot, const char* code);
std::string BesideInterpreter(const std::string& baseFolder, const char* name);
std::string ListedInterpreter(const char* folder);

// The program's own interpreters in the order the fallback tries them: the base
// folder's Python311, then the own folders of the table rows "38" down to "313".
std::vector<InterpreterCandidate> OwnInterpreterCandidates(const InterpreterPlaces& places);
// The interpreter in each absolute folder of a PATH value, in PATH order.
std::vector<InterpreterCandidate> PathInterpreterCandidates(const std::string& searchPath);

// The version text as pyversion keeps it: from the first "2", "3" or "4" on,
// without trailing line ends and blanks, with a point after the first digit
// when there is none ("311" -> "3.11", "py39" -> "3.9", "3.12" stays).
void NormalizeVersionText(const char* text, char* out, size_t cap);
// The version text in a DLL name such as python311.dll ("311"); false for names
// without one, python3.dll among them.
bool VersionFromDllName(const char* name, std::string* versionText);
// Label of a folder found beside the program: its name from the seventh
// character on ("Python311" -> "311").
std::string BesideLabel(const char* name);
// Label of a listed folder: its last three characters.
std::string FolderTailLabel(const char* folder);
// Removes trailing line ends and blanks, stopping at the start of the line.
void TrimLineEnd(char* line);

// The interpreters found on the machine: paths and their labels.
// Linux machines keep more interpreters in more places (PATH, pyenv, the
// system's pythonX.Y, virtual environments), so that host keeps a longer list.
#ifdef CORVANE_WIN32_BACKEND
constexpr int kFoundInstallsCapacity = 8;
#else
constexpr int kFoundInstallsCapacity = 16;
#endif
constexpr int kFoundInstallTextWidth = 200;
struct FoundInstalls {
    char path[kFoundInstallsCapacity][kFoundInstallTextWidth];
    char label[kFoundInstallsCapacity][kFoundInstallTextWidth];
    int count;

    void Clear();
    bool Contains(const char* candidate) const;
    // Adds an entry unless its path is listed already (exact text), the list is
    // full, or the path would not fit whole; true when added.
    bool Add(const char* candidate, const char* candidateLabel);
};
