// System DLLs opened at their first use rather than when the program starts.
// Each DLL loaded at start-up costs milliseconds under Wine, and the shell and
// the common dialogs (with COM and the print spooler behind them) are needed
// only when the user opens a chooser or the desktop opens something. Win32 in
// both builds: the user interface is Win32 on Linux too.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

namespace plat {

// Casting through the generic function type keeps the compiler's type check quiet.
template <typename Fn>
Fn ProcAddress(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}

// A DLL of the system folder, never one beside the program or in the current folder.
inline HMODULE LoadSystemLibrary(const char* name) {
    if (HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    // A Windows 7 without the search-path update: the full path says the same.
    char path[MAX_PATH + 32];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    lstrcatA(path, "\\");
    lstrcatA(path, name);
    return LoadLibraryA(path);
}

// A function that could not be found is null; callers treat that as the call failing.
struct ShellFunctions {
    decltype(&::ShellExecuteA) ShellExecuteA;
    decltype(&::ShellExecuteExA) ShellExecuteExA;
    decltype(&::SHBrowseForFolderA) SHBrowseForFolderA;
    decltype(&::SHGetPathFromIDListA) SHGetPathFromIDListA;
    decltype(&::CoTaskMemFree) CoTaskMemFree;
    decltype(&::GetOpenFileNameA) GetOpenFileNameA;
};

// Loaded once, on whichever thread asks first.
inline const ShellFunctions& Shell() {
    static const ShellFunctions functions = [] {
        ShellFunctions f = {};
        HMODULE shell = LoadSystemLibrary("shell32.dll");
        f.ShellExecuteA = ProcAddress<decltype(f.ShellExecuteA)>(shell, "ShellExecuteA");
        f.ShellExecuteExA = ProcAddress<decltype(f.ShellExecuteExA)>(shell, "ShellExecuteExA");
        f.SHBrowseForFolderA = ProcAddress<decltype(f.SHBrowseForFolderA)>(shell, "SHBrowseForFolderA");
        f.SHGetPathFromIDListA = ProcAddress<decltype(f.SHGetPathFromIDListA)>(shell, "SHGetPathFromIDListA");
        f.CoTaskMemFree = ProcAddress<decltype(f.CoTaskMemFree)>(LoadSystemLibrary("ole32.dll"), "CoTaskMemFree");
        f.GetOpenFileNameA =
            ProcAddress<decltype(f.GetOpenFileNameA)>(LoadSystemLibrary("comdlg32.dll"), "GetOpenFileNameA");
        return f;
    }();
    return functions;
}

}  // namespace plat
