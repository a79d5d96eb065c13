#include "pyenv/run_environment.h"

#include <string.h>

#include "base/log.h"

// Whether list, entries each followed by sep, holds entry as a whole entry.
static bool HasEntry(const std::string& list, const std::string& entry, char sep) {
    return (sep + list).find(sep + entry + sep) != std::string::npos;
}

RunEnvironment BuildRunEnvironment(const plat::InterpreterLayout& layout, const char* baseFolder,
                                   const char* oldPath, PathMemory& memory) {
    const char sep = plat::kListSep;
    std::string libs = std::string(baseFolder) + "Scripts" + plat::kSep + "libs";
    RunEnvironment env;
#ifdef CORVANE_WIN32_BACKEND
    // The interpreter's folder is where a Windows interpreter keeps its DLLs and
    // top-level modules.
    env.pythonPath = std::string(layout.folder) + sep;
#endif
    env.pythonPath += std::string(layout.lib) + sep + layout.sitePackages + sep + libs + sep;

    // On Linux the interpreter's scripts live in its own folder: one entry then.
    std::string head;
    for (const std::string& folder : {std::string(layout.folder), std::string(layout.scripts),
                                      std::string(layout.lib) + plat::kSep,
                                      std::string(layout.sitePackages) + plat::kSep, libs + plat::kSep})
        if (!HasEntry(head, folder, sep)) head += folder + sep;
    const char* entry = oldPath;
    while (true) {
        const char* end = strchr(entry, sep);
        std::string text(entry, end ? static_cast<size_t>(end - entry) : strlen(entry));
        if (!text.empty() && text.find("Python") == std::string::npos && !HasEntry(memory.kept, text, sep) &&
            !HasEntry(memory.lastHead, text, sep))
            memory.kept += text + sep;
        if (!end) break;
        entry = end + 1;
    }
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

    static char oldPath[32768];
    bool havePath = plat::GetEnv("PATH", oldPath, sizeof oldPath);
    RunEnvironment env = BuildRunEnvironment(layout, baseFolder, havePath ? oldPath : "", memory);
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
