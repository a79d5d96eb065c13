// The environment every child inherits: the active interpreter, its packages
// and the program's own Python package on the search paths, and UTF-8 streams.
#pragma once

#include <string>

#include "platform/platform.h"

struct RunEnvironment {
    std::string pythonPath;
    std::string path;
};

// Builds PYTHONPATH and the new PATH. keptEntries collects, across calls, the
// entries of the old PATH that are kept: those without "Python" in them that
// are not already in it (as a substring); the new PATH is the interpreter's
// head followed by all kept entries.
RunEnvironment BuildRunEnvironment(const plat::InterpreterLayout& layout, const char* baseFolder,
                                   const char* oldPath, std::string& keptEntries);

// Sets the variables in the program's own environment for the interpreter at
// pypath and the program's base folder, logging each one. Returns 1.
int SetRunEnvironment(const char* pypath, const char* baseFolder);
