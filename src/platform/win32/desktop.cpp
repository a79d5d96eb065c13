// Win32 backend: the shell's openers.
#include <windows.h>
#include <shellapi.h>
#include <string.h>

#include "platform/platform.h"

namespace plat {

bool OpenInShell(const char* target) {
    return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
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
    return ShellExecuteExA(&info) != FALSE;
}

}  // namespace plat
