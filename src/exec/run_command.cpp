/*
 * Builds the argument words for a run from the script's path, choosing between pip, the script
 * itself and a support script by the file name.
 */
#include "exec/run_command.h"

#include <string.h>

const char* FileNameOf(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

std::vector<std::string> RunOptionWords(const char* fullPath, const char* libsFolder) {
    const char* name = FileNameOf(fullPath);
    const char* dot = strrchr(name, '.');
    // This is a prefix match, so any name beginning with requirements.txt goes to pip. Otherwise
    // "C:\w\a.py" gives name "a.py", its last dot gives ".py", and the words are -u -W ignore and
    // the path.
    if (strncmp(name, "requirements.txt", 16) == 0) return {"-m", "pip", "install", "-r", fullPath};
    if (dot && (strcmp(dot, ".py") == 0 || strcmp(dot, ".pyc") == 0)) return {"-u", "-W", "ignore", fullPath};
    return {std::string(libsFolder) + "qv_runccode.py", fullPath};
}

std::vector<std::string> PlainScriptWords(const char* interpreter, const char* scriptPath) {
    return {interpreter, "-u", "-W", "ignore", scriptPath};
}

std::vector<std::string> DebuggerWords(const char* interpreter, const char* libsFolder, const char* scriptPath) {
    return {interpreter, "-u", "-W", "ignore", std::string(libsFolder) + "qv_debugger.py", scriptPath};
}
