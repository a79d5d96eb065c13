// How a script file becomes a command line, and the texts derived from it.
#pragma once

#include <stddef.h>

// The interpreter options for running the file at fullPath: pip for a
// requirements file, the script itself for .py/.pyc, and the support script
// that runs other files for everything else (libsFolder ends with a separator).
void ChooseRunOptions(const char* fullPath, const char* libsFolder, char* out, size_t cap);

// "\"program\" options"
void BuildCommandLine(const char* program, const char* options, char* out, size_t cap);

// The file-name part of a command line: the text after its last '\' or '/',
// cut at the first '"'.
void ScriptNameOf(const char* commandLine, char* out, size_t cap);

// The command line of a script run with or without the debugger support script.
void PlainScriptCommandLine(const char* interpreter, const char* scriptPath, char* out, size_t cap);
void DebuggerCommandLine(const char* interpreter, const char* libsFolder, const char* scriptPath, char* out,
                         size_t cap);

// The file name of a path: the text after its last '\' or '/'.
const char* FileNameOf(const char* path);
