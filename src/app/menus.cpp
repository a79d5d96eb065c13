#include "app/menus.h"

#include "app/gui_state.h"

namespace {

struct MenuItem {
    const char* label;
    int command;
};

struct MenuTable {
    MenuItem items[6];
};

const MenuTable kMenus[kMenuCount] = {
    {{{"New Script", 1012}, {"Open Folder", 5010}}},
    {{{"Edit", 5001}, {"Run", 5002}, {"New Script", 1012}, {"Editor(Old)", 1084}, {"Open Folder", 5010}}},
    {{{"Edit", 5001},
      {"Run", 5002},
      {"New Script", 1012},
      {"Editor(Old)", 1084},
      {"Open Folder", 5045},
      {"Goto Folder", 5044}}},
    {{{"New Folder", 5006}, {"Delete", 5007}, {"Open Folder", 5010}}},
    {{{"Re-Install", 5012},
      {"Module.info", 5018},
      {"Edit", 5022},
      {"Pypi Online Help", 5034},
      {"Google", 5021},
      {"Open Folder", 5013}}},
    {{{"View", 5013}}},
    {{{"Close All", 1155}}},
};

HMENU g_menus[kMenuCount];
HWND g_packageMenuList;

}  // namespace

void CreatePopupMenus() {
    for (int m = 0; m < kMenuCount; m++) {
        g_menus[m] = CreatePopupMenu();
        for (const MenuItem& item : kMenus[m].items)
            if (item.label) AppendMenuA(g_menus[m], MF_STRING, item.command, item.label);
    }
}

void ShowPopupMenu(PopupMenu menu) {
    POINT at;
    GetCursorPos(&at);
    SetForegroundWindow(g_mainWindow);  // so the menu closes when the user clicks elsewhere
    TrackPopupMenu(g_menus[menu], TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, g_mainWindow, nullptr);
}

void ShowPackageMenu(PopupMenu menu, HWND list) {
    g_packageMenuList = list;
    ShowPopupMenu(menu);
}

HWND PackageMenuList() { return g_packageMenuList; }
