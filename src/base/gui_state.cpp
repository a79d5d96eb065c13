/*
 * Holds the window-system handles shared across the program and opens files through the platform
 * layer, turning a failure into a log line and a warning box.
 */
#include "base/gui_state.h"

#include <stdio.h>

#include "base/log.h"
#include "platform/platform.h"

HINSTANCE g_instance;
HWND g_mainWindow;
HWND g_tabStrip;
HWND g_progressBar;
HIMAGELIST g_smallIcons;
HIMAGELIST g_largeIcons;
HACCEL g_editorKeys;

// The log and the user learn that nothing opened the file; never a silent success.
static bool ReportUnopened(const char* target, const char* advice) {
    LogMessage("\r\nnothing could open %s", target);
    char text[2000];
    snprintf(text, sizeof text, "Nothing could open\n%s\n\n%s", target, advice);
    MessageBoxA(g_mainWindow, text, "Corvane", MB_OK | MB_ICONWARNING);
    // Returning false lets callers chain it after a failed open with ||, so their result stays
    // false.
    return false;
}

bool OpenAsText(const char* path) {
    // The report runs only when the handler fails, as || stops at true.
    return plat::OpenWithTextHandler(path) ||
           ReportUnopened(path, "No text editor could be started. Set the desktop's default application for plain "
                                "text (.txt files), or on Linux the VISUAL or EDITOR variable, to the editor you use.");
}

bool OpenOnDesktop(const char* target) {
    return plat::OpenInShell(target) || ReportUnopened(target, "The desktop has no program set to open it.");
}
