// Window-system values shared by the main window, the pages and start-up.
#pragma once

#include <windows.h>
#include <commctrl.h>

extern HINSTANCE g_instance;
extern HWND g_mainWindow;
extern HWND g_tabStrip;
extern HWND g_progressBar;
extern HIMAGELIST g_smallIcons;  // 16x16, image i is icon 401 + i
extern HIMAGELIST g_largeIcons;  // 32x32, the same images
extern HACCEL g_editorKeys;

struct ButtonImages {
    HBITMAP tabClose, tabCloseHot, closeAll, refresh, refreshHot;
};
extern ButtonImages g_buttonImages;

// Loads the icon lists and the button bitmaps.
void LoadImages();
