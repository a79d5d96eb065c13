// The pop-up menus, made once with the main window; their commands arrive at
// the main window.
#pragma once

#include <windows.h>

enum PopupMenu {
    kMenuEmptyArea,
    kMenuOpenFolderScript,
    kMenuOtherFolderScript,
    kMenuFolderStrip,
    kMenuPackage,
    kMenuPackageView,
    kMenuCloseAll,
    kMenuCount
};

void CreatePopupMenus();
// Shows a menu at the mouse position.
void ShowPopupMenu(PopupMenu menu);
// Shows a package menu for a package list; its commands act on that list's
// selected row.
void ShowPackageMenu(PopupMenu menu, HWND list);
// The package list the last package menu was shown for.
HWND PackageMenuList();
