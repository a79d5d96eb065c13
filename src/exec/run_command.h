// How a script file becomes the words a run starts, and the texts derived from them.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

// The interpreter options for running the file at fullPath: pip for a
// requirements file, the script itself for .py/.pyc, and the support script
// that runs other files for everything else (libsFolder ends with a separator).
std::vector<std::string> RunOptionWords(const char* fullPath, const char* libsFolder);

// The words of a script run with or without the debugger support script.
std::vector<std::string> PlainScriptWords(const char* interpreter, const char* scriptPath);
std::vector<std::string> DebuggerWords(const char* interpreter, const char* libsFolder, const char* scriptPath);

// The file name of a path: the text after its last '\' or '/'.
const char* FileNameOf(const char* path);
