// The pages of the tab strip: five fixed pages and one page per script tab,
// all served by one dialog procedure.
#pragma once

#include <windows.h>

constexpr UINT kPageSetupMessage = WM_USER + 2;        // posted once to each fixed page
constexpr UINT kScriptPageSetupMessage = WM_USER + 4;  // posted to a script page after its script opened

// Creates a page from its dialog template as a hidden child of the main window.
HWND CreatePage(int templateId, int tabIndex);

// Command handlers (main window and pages).
INT_PTR HandleMainCommand(HWND window, int id, int code, HWND control);
INT_PTR HandlePageCommand(HWND page, int id, int code, HWND control);
