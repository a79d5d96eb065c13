#include "pyenv/run_environment.h"

#include <string.h>

#include "base/log.h"

// Whether list, entries each followed by sep, holds entry as a whole entry.
static bool HasEntry(const std::string& list, const std::string& entry, char sep) {
    return (sep + list).find(sep + entry + sep) != std::string::npos;
}

// Calls add(entry) for each non-empty entry of list, split at sep.
template <typename Add>
static void ForEachEntry(const char* list, char sep, Add add) {
    while (true) {
        const char* end = strchr(list, sep);
        std::string text(list, end ? static_cast<size_t>(end - list) : strlen(list));
        if (!text.empty()) add(text);
        if (!end) return;
        list = end + 1;
    }
}

RunEnvironment BuildRunEnvironment(const plat::InterpreterLayout& layout, const char* baseFolder,
                                   const char* oldPath, const char* oldPythonPath, PathMemory& memory) {
    const char sep = plat::kListSep;
    std::string libs = std::string(baseFolder) + "Scripts" + plat::kSep + "libs";
    RunEnvironment env;

    // The user's own entries come from the value found at the first call; later
    // calls read back what an earlier call set.
    if (!memory.userPythonPathRead) {
        memory.userPythonPathRead = true;
        memory.userPythonPath = oldPythonPath ? oldPythonPath : "";
    }
    env.pythonPath = libs + sep;
    ForEachEntry(memory.userPythonPath.c_str(), sep, [&](const std::string& text) {
        std::string bare = text;  // "libs" and "libs/" name one folder
        if (bare.size() > 1 && bare.back() == plat::kSep) bare.pop_back();
        if (!HasEntry(env.pythonPath, bare, sep) && !HasEntry(env.pythonPath, bare + plat::kSep, sep))
            env.pythonPath += text + sep;
    });

    // On Linux the interpreter's scripts live in its own folder: one entry then.
    std::string head;
    for (const std::string& folder : {std::string(layout.folder), std::string(layout.scripts), libs + plat::kSep})
        if (!HasEntry(head, folder, sep)) head += folder + sep;
    ForEachEntry(oldPath, sep, [&](const std::string& text) {
        if (text.find("Python") == std::string::npos && !HasEntry(memory.kept, text, sep) &&
            !HasEntry(memory.lastHead, text, sep))
            memory.kept += text + sep;
    });
    memory.lastHead = head;
    env.path = head + memory.kept;
    return env;
}

static void SetLogged(const char* name, const char* value) {
    LogMessage("\r\nsetting:%s to: %s", name, value);
    if (!plat::SetEnv(name, value)) LogSystemError(plat::LastError());
}

int SetRunEnvironment(const char* pypath, const char* baseFolder) {
    static PathMemory memory;  // its kept entries grow across calls, never emptied
    plat::InterpreterLayout layout;
    plat::DescribeInterpreter(pypath, &layout);

    static char oldPath[32768], oldPythonPath[32768];
    bool havePath = plat::GetEnv("PATH", oldPath, sizeof oldPath);
    if (!plat::GetEnv("PYTHONPATH", oldPythonPath, sizeof oldPythonPath)) oldPythonPath[0] = 0;
    RunEnvironment env =
        BuildRunEnvironment(layout, baseFolder, havePath ? oldPath : "", oldPythonPath, memory);
    SetLogged("PYTHONPATH", env.pythonPath.c_str());
    // Children print UTF-8 whatever the user's own settings say.
    SetLogged("PYTHONIOENCODING", "utf-8");
    SetLogged("PYTHONLEGACYWINDOWSSTDIO", "utf-8");
    if (!havePath) {
        LogSystemError(plat::LastError());
        LogMessage(" %s ", "GetEnvironmentVariable");
        return 1;
    }
    if (!plat::SetEnv("PATH", env.path.c_str())) LogSystemError(plat::LastError());
    LogMessage("\r\nnewpath:%s", env.path.c_str());
    return 1;
}
