// Win32 backend: the shell's openers.
#include <windows.h>
#include <string.h>

#include "platform/platform.h"
#include "platform/system_library.h"

namespace plat {

bool OpenInShell(const char* target) {
    auto shellExecute = Shell().ShellExecuteA;
    return shellExecute &&
           reinterpret_cast<INT_PTR>(shellExecute(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

bool OpenWithTextHandler(const char* path) {
    char folder[MAX_PATH];
    lstrcpynA(folder, path, MAX_PATH);
    if (char* slash = strrchr(folder, '\\')) *slash = 0;
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOASYNC;
    info.lpVerb = "open";
    info.lpFile = path;
    info.lpClass = ".txt";
    info.lpDirectory = folder;
    info.nShow = SW_SHOWNORMAL;
    auto shellExecute = Shell().ShellExecuteExA;
    return shellExecute && shellExecute(&info) != FALSE;
}

}  // namespace plat

namespace plat {

bool RunInVisibleConsole(const std::vector<std::string>& argv) {
    // cmd /c ""prog" "arg" ... & pause": the window stays until a key is pressed.
    char cmd[MAX_PATH];
    ShellProgram(false, cmd, sizeof cmd);
    std::string line = "\"" + std::string(cmd) + "\" /c \"";
    for (const std::string& arg : argv) line += "\"" + arg + "\" ";
    line += "& pause\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace plat
