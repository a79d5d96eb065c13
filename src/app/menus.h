// The pop-up menus, made once with the main window; their commands arrive at
// the main window.
#pragma once

#include <windows.h>

enum PopupMenu { kMenuEmptyArea, kMenuOpenFolderScript, kMenuOtherFolderScript, kMenuFolderStrip, kMenuCount };

void CreatePopupMenus();
// Shows a menu at the mouse position.
void ShowPopupMenu(PopupMenu menu);
