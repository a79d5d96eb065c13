#include <windows.h>
#include <commctrl.h>

#include "app/gui_state.h"
#include "resources/resource.h"

HIMAGELIST g_smallIcons;
HIMAGELIST g_largeIcons;
ButtonImages g_buttonImages;

static HICON LoadIconSized(int id, int size) {
    return static_cast<HICON>(LoadImageA(g_instance, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
}

void LoadImages() {
    g_smallIcons = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0);
    g_largeIcons = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 3, 0);
    // Image i of both lists is icon 401 + i; the run stops at the first gap.
    for (int id = IDI_LIST_FIRST; id <= IDI_LIST_LAST + 1; id++) {
        HICON icon16 = LoadIconSized(id, 16), icon32 = LoadIconSized(id, 32);
        bool added = icon16 && icon32 && ImageList_AddIcon(g_smallIcons, icon16) >= 0 &&
                     ImageList_AddIcon(g_largeIcons, icon32) >= 0;
        if (icon16) DestroyIcon(icon16);
        if (icon32) DestroyIcon(icon32);
        if (!added) break;
    }
    auto bitmap = [](int id) { return LoadBitmapA(g_instance, MAKEINTRESOURCEA(id)); };
    g_buttonImages = {bitmap(IDB_TAB_CLOSE), bitmap(IDB_TAB_CLOSE_HOT), bitmap(IDB_CLOSE_ALL), bitmap(IDB_REFRESH),
                      bitmap(IDB_REFRESH_HOT)};
}
