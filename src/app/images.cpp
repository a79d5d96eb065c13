#include "app/images.h"

#include <windows.h>
#include <commctrl.h>

#include "base/gui_state.h"
#include "resources/resource.h"

constexpr int kListIcons = IDI_LIST_LAST - IDI_LIST_FIRST + 1;

// Image i of a list is icon 401 + i. The lists take the icons from one strip
// bitmap per size, which holds the same pictures: adding sixteen icons one by
// one costs a tenth of a second of start-up under Wine.
static HIMAGELIST LoadIconList(int size, int strip) {
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, kListIcons, 0);
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(g_instance, MAKEINTRESOURCEA(strip), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (list && bitmap) ImageList_Add(list, bitmap, nullptr);
    if (bitmap) DeleteObject(bitmap);
    return list;
}

void LoadImages() { g_smallIcons = LoadIconList(16, IDB_LIST_STRIP_16); }

void LoadLargeIcons() {
    if (!g_largeIcons) g_largeIcons = LoadIconList(32, IDB_LIST_STRIP_32);
}

const ButtonImages& ButtonBitmaps() {
    static ButtonImages images;
    static bool loaded;
    if (!loaded) {
        loaded = true;
        auto bitmap = [](int id) { return LoadBitmapA(g_instance, MAKEINTRESOURCEA(id)); };
        images = {bitmap(IDB_TAB_CLOSE), bitmap(IDB_TAB_CLOSE_HOT), bitmap(IDB_CLOSE_ALL), bitmap(IDB_REFRESH),
                  bitmap(IDB_REFRESH_HOT)};
    }
    return images;
}
