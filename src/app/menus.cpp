#include "app/menus.h"

#include "base/gui_state.h"
#include "resources/resource.h"

namespace {

struct MenuItem {
    const char* label;
    int command;
};

struct MenuTable {
    MenuItem items[6];
};

// By POPUP_* index.
const MenuTable kMenus[POPUP_COUNT] = {
    {{{"New Script", IDC_NEW_SCRIPT}, {"Open Folder", IDM_OPEN_FOLDER}}},
    {{{"Edit", IDM_EDIT_SCRIPT}, {"Run", IDM_RUN_SCRIPT}, {"New Script", IDC_NEW_SCRIPT}, {"Editor(Old)", IDM_EDITOR_OLD}, {"Open Folder", IDM_OPEN_FOLDER}}},
    {{{"Edit", IDM_EDIT_SCRIPT},
      {"Run", IDM_RUN_SCRIPT},
      {"New Script", IDC_NEW_SCRIPT},
      {"Editor(Old)", IDM_EDITOR_OLD},
      {"Open Folder", IDM_OPEN_SCRIPT_FOLDER},
      {"Goto Folder", IDM_GOTO_FOLDER}}},
    {{{"New Folder", IDM_NEW_FOLDER}, {"Delete", IDM_DELETE_FOLDER}, {"Open Folder", IDM_OPEN_FOLDER}}},
    {{{"Re-Install", IDM_PACKAGE_REINSTALL},
      {"Module.info", IDM_PACKAGE_INFO},
      {"Edit", IDM_PACKAGE_EDIT},
      {"Pypi Online Help", IDM_PACKAGE_PYPI},
      {"Google", IDM_PACKAGE_GOOGLE},
      {"Open Folder", IDM_PACKAGE_FOLDER}}},
    {{{"View", IDM_PACKAGE_FOLDER}}},
    {{{"Close All", IDM_CLOSE_ALL}}},
    {{{"Run", IDM_WEBSITE_RUN}, {"Goto Folder", IDM_WEBSITE_GOTO_FOLDER}, {"Goto Forum", IDM_WEBSITE_FORUM}}},
    {{{"Open Folder", IDM_WEBSITE_GOTO_FOLDER}, {"Goto Account", IDM_WEBSITE_ACCOUNT}}},
};

HMENU g_menus[POPUP_COUNT];
HWND g_packageMenuList;

}  // namespace

static HMENU Menu(int m) {
    if (!g_menus[m]) {
        g_menus[m] = CreatePopupMenu();
        for (const MenuItem& item : kMenus[m].items)
            if (item.label) AppendMenuA(g_menus[m], MF_STRING, item.command, item.label);
    }
    return g_menus[m];
}

void ShowPopupMenu(int menu) {
    if (menu < 0 || menu >= POPUP_COUNT) return;
    POINT at;
    GetCursorPos(&at);
    SetForegroundWindow(g_mainWindow);  // so the menu closes when the user clicks elsewhere
    TrackPopupMenu(Menu(menu), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, g_mainWindow, nullptr);
}

void ShowPackageMenu(int menu, HWND list) {
    g_packageMenuList = list;
    ShowPopupMenu(menu);
}

HWND PackageMenuList() { return g_packageMenuList; }
