#include "base/gui_state.h"

HINSTANCE g_instance;
HWND g_mainWindow;
HWND g_tabStrip;
HWND g_progressBar;
HIMAGELIST g_smallIcons;
HIMAGELIST g_largeIcons;
HACCEL g_editorKeys;
ButtonImages g_buttonImages;
