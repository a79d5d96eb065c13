// The pages of the tab strip: five fixed pages and one page per script tab,
// all served by one dialog procedure.
#pragma once

#include <windows.h>

// Creates a page from its dialog template as a hidden child of the main window.
HWND CreatePage(int templateId, int tabIndex);

// Adds the Main page's web results box, which is never shown, once the window is up.
void MakeWebResultsBox();

// Command handlers (main window and pages).
INT_PTR HandleMainCommand(HWND window, int id, int code, HWND control);
INT_PTR HandlePageCommand(HWND page, int id, int code, HWND control);
