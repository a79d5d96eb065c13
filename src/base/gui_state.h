// Window-system values shared by the main window, the pages and start-up, and
// the pages' requests to the main window.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "resources/resource.h"

extern HINSTANCE g_instance;
extern HWND g_mainWindow;
extern HWND g_tabStrip;
extern HWND g_progressBar;
extern HIMAGELIST g_smallIcons;  // 16x16, image i is icon 401 + i
extern HIMAGELIST g_largeIcons;  // 32x32, the same images
extern HACCEL g_editorKeys;

// The pages ask the main window for what it owns (its menus, opening a script
// in a tab) by message; it answers at once, on the user-interface thread.
inline void RequestPopupMenu(int menu) { SendMessageA(g_mainWindow, CVM_SHOW_POPUP, menu, 0); }
// A package menu (POPUP_*) whose commands act on the selected row of list.
inline void RequestPackageMenu(int menu, HWND list) {
    SendMessageA(g_mainWindow, CVM_SHOW_PACKAGE_MENU, menu, reinterpret_cast<LPARAM>(list));
}
inline void RequestSelectTab(int tab) { SendMessageA(g_mainWindow, CVM_SELECT_TAB, tab, 0); }
// The package manager's Open package for a module or package name.
inline void RequestOpenPackage(const char* name) {
    SendMessageA(g_mainWindow, CVM_OPEN_PACKAGE, 0, reinterpret_cast<LPARAM>(name));
}
// Returns the run slot, 0 when no tab is free, -1 when no slot is free.
inline int RequestOpenScript(const char* path, bool forEditing) {
    return static_cast<int>(
        SendMessageA(g_mainWindow, CVM_OPEN_SCRIPT, forEditing ? 1 : 0, reinterpret_cast<LPARAM>(path)));
}

// Open a file as plain text (plat::OpenWithTextHandler), or a document, folder
// or address with what the desktop associates with it (plat::OpenInShell).
// When nothing could open it, the log says so and the user is told.
bool OpenAsText(const char* path);
bool OpenOnDesktop(const char* target);
