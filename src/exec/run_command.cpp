#include "exec/run_command.h"

#include <stdio.h>
#include <string.h>

const char* FileNameOf(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

void ChooseRunOptions(const char* fullPath, const char* libsFolder, char* out, size_t cap) {
    const char* name = FileNameOf(fullPath);
    const char* dot = strrchr(name, '.');
    if (strncmp(name, "requirements.txt", 16) == 0)
        snprintf(out, cap, "-m pip install -r \"%s\"", fullPath);
    else if (dot && (strcmp(dot, ".py") == 0 || strcmp(dot, ".pyc") == 0))
        snprintf(out, cap, "-u -W ignore \"%s\"", fullPath);
    else
        snprintf(out, cap, "\"%sqv_runccode.py\" \"%s\"", libsFolder, fullPath);
}

void BuildCommandLine(const char* program, const char* options, char* out, size_t cap) {
    snprintf(out, cap, "\"%s\" %s", program, options);
}

void ScriptNameOf(const char* commandLine, char* out, size_t cap) {
    const char* name = FileNameOf(commandLine);
    size_t length = strcspn(name, "\"");
    snprintf(out, cap, "%.*s", static_cast<int>(length), name);
}

void PlainScriptCommandLine(const char* interpreter, const char* scriptPath, char* out, size_t cap) {
    snprintf(out, cap, "\"%s\" -u -W ignore \"%s\"", interpreter, scriptPath);
}

void DebuggerCommandLine(const char* interpreter, const char* libsFolder, const char* scriptPath, char* out,
                         size_t cap) {
    snprintf(out, cap, "\"%s\" -u -W ignore \"%sqv_debugger.py\" \"%s\"", interpreter, libsFolder, scriptPath);
}
