// The program's icon lists and button bitmaps.
#pragma once

#include "base/gui_state.h"

// The small icon list: the Main page's list shows it from the first look.
void LoadImages();

// The large icon list, made once the window shows.
void LoadLargeIcons();

struct ButtonImages {
    HBITMAP tabClose, tabCloseHot, closeAll, refresh, refreshHot;
};

// The button bitmaps, loaded on first use: no button in the first look at the
// window carries one (the tab close buttons and the Scripts page's Refresh).
const ButtonImages& ButtonBitmaps();
