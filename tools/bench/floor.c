/* The start-up floor: a bare Win32 dialog titled "Corvane", shown as soon as
 * the program runs, with no work of its own. Built three times by
 * tools/bench_startup.py: bare (user32 only); with Corvane's manifest and the
 * libraries Corvane links (FLOOR_FULL); and that, with Corvane's main dialog
 * holding the windows of its first look (FLOOR_FIRST_LOOK, first_look.c). So
 * the benchmark can tell what Wine costs, and what those windows cost, from
 * what the program adds. */
#include <windows.h>
#include <commctrl.h>

#ifdef FLOOR_FIRST_LOOK
#include "resource.h"
void MakeFirstLook(HWND window);
#endif

static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
#ifdef FLOOR_FIRST_LOOK
    if (message == WM_INITDIALOG) {
        MakeFirstLook(window);
        return FALSE;
    }
#endif
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

/* An in-memory dialog template: no resource file needed for the bare floor. */
static HWND MakeDialog(HINSTANCE instance) {
#ifdef FLOOR_FIRST_LOOK
    HWND made = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_MAIN), NULL, Proc, 0);
    if (made) ShowWindow(made, SW_SHOW);
    return made;
#endif
    static WORD memory[64];
    DLGTEMPLATE* t = (DLGTEMPLATE*)memory;
    t->style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | DS_CENTER;
    t->cx = 300;
    t->cy = 200;
    WORD* p = (WORD*)(t + 1);
    *p++ = 0; /* no menu */
    *p++ = 0; /* the dialog class */
    const char* title = "Corvane";
    while (*title) *p++ = (WORD)*title++;
    *p++ = 0;
    return CreateDialogIndirectParamA(instance, t, NULL, Proc, 0);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show) {
#ifdef FLOOR_FULL
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
#endif
    HWND window = MakeDialog(instance);
    if (!window) return 1;
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        if (IsDialogMessageA(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
