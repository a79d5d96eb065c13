// The pop-up menus, each made the first time it shows; their commands arrive
// at the main window.
#pragma once

#include <windows.h>

// Shows menu (a POPUP_* index) at the mouse position. The pages ask for one
// with CVM_SHOW_POPUP.
void ShowPopupMenu(int menu);
// Shows a package menu for a package list; its commands act on that list's
// selected row.
void ShowPackageMenu(int menu, HWND list);
// The package list the last package menu was shown for.
HWND PackageMenuList();
