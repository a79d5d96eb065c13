#include "exec/pane_input.h"

#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/app_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "catalogue/shell_history.h"
#include "exec/panes.h"
#include "exec/runner.h"
#include "platform/platform.h"
#include "resources/resource.h"

constexpr int kInputLineCapacity = 68098;

// A line sent becomes the newest history entry, unless it repeats the entry
// just before the cursor; the file is then written again.
static void RememberTypedLine(const char* typed) {
    ShellHistory& history = TheShellHistory();
    if (!RecordShellLine(history, typed)) return;
    char path[kPathCapacity];
    plat::ComposePath(path, sizeof path, g_baseFolder, "settings/shellcommands.txt");
    SaveShellHistory(history, path);  // kept in memory only when the file cannot be written
}

// Up and Down put an older or newer history entry in place of the typed text.
static void ShowHistoryEntry(HWND pane, bool older) {
    int tab = g_tabs.FindByPage(GetParent(pane));
    if (tab < 0) return;
    const std::string& entry = StepShellHistory(TheShellHistory(), older);
    int length = GetWindowTextLengthA(pane);
    uint32_t output = g_tabs[tab].paneLength;  // the typed text starts here
    int start = output <= static_cast<uint32_t>(length) ? static_cast<int>(output) : length;
    SendMessageA(pane, EM_SETSEL, start, length);
    SendMessageA(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(entry.c_str()));
}

// Enter sends what was typed after the last output. The typed line stays in the
// pane as its echo (a pipe has no terminal to echo it), and the next output or
// input starts after it.
static bool SendTypedLine(HWND pane) {
    int tab = g_tabs.FindByPage(GetParent(pane));
    if (tab < 0) return false;
    int length = GetWindowTextLengthA(pane);
    char* text = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
    if (!text) return false;
    GetWindowTextA(pane, text, length + 1);
    uint32_t start = g_tabs[tab].paneLength <= static_cast<uint32_t>(length) ? g_tabs[tab].paneLength : 0;
    const char* typed = text + start;
    bool sent = false;
    if (*typed) {
        RememberTypedLine(typed);
        char* line = static_cast<char*>(malloc(kInputLineCapacity));
        if (line) {
            snprintf(line, kInputLineCapacity, "%.*s\n", kInputLineCapacity - 2, typed);
            SendMessageA(pane, EM_SETSEL, length, length);
            SendMessageA(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\r\n"));
            g_tabs[tab].paneLength = static_cast<uint32_t>(GetWindowTextLengthA(pane));
            if (g_tabs[tab].slotId >= 0) WriteToPipe(g_tabs[tab].slotId, line);
            free(line);
            sent = true;
        }
    }
    free(text);
    return sent;
}

// Typing goes after the output, as in a terminal, wherever the caret was
// clicked; the output itself cannot be rubbed out.
static bool KeepTypingAfterOutput(HWND pane, WPARAM character) {
    int tab = g_tabs.FindByPage(GetParent(pane));
    if (tab < 0) return true;
    DWORD start = 0, end = 0;
    SendMessageA(pane, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    uint32_t floor = g_tabs[tab].paneLength;
    if (start < floor) {
        int length = GetWindowTextLengthA(pane);
        SendMessageA(pane, EM_SETSEL, length, length);
        start = end = static_cast<DWORD>(length);
    }
    return !(character == '\b' && start == end && start <= floor);
}

static LRESULT CALLBACK OutputPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) noexcept {
    if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS | DefSubclassProc(pane, message, wParam, lParam);
    if (message == WM_CHAR && wParam == '\r' && SendTypedLine(pane)) return 0;
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
        ShowHistoryEntry(pane, wParam == VK_UP);
        return 0;
    }
    if (message == WM_CHAR && (wParam >= ' ' || wParam == '\b') && !KeepTypingAfterOutput(pane, wParam)) return 0;
    return DefSubclassProc(pane, message, wParam, lParam);
}

static LRESULT CALLBACK ArgsBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) noexcept {
    if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS | DefSubclassProc(box, message, wParam, lParam);
    if (message == WM_CHAR && wParam == '\r') return 0;  // no beep from a single-line edit
    if (message == WM_KEYUP && wParam == VK_RETURN) {
        int tab = g_tabs.FindByPage(GetParent(box));
        if (tab >= 0 && g_tabs[tab].slotId < 0) {
            // Opened while every slot was taken: the page's restart command, as
            // its hotkey sends it, tries again.
            SendMessageA(GetParent(box), WM_COMMAND, IDM_RESTART, 0);
        } else if (tab >= 0) {
            ReadRunArgs(tab);
            ToggleRun(g_tabs[tab].slotId, false);
        }
        return 0;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

void AttachScriptPageInput(HWND page) {
    HWND pane = GetDlgItem(page, IDC_OUTPUT);
    SendMessageA(pane, EM_SETLIMITTEXT, kPaneTextLimit, 0);
    SetWindowSubclass(pane, OutputPaneProc, 0, 0);
    SetWindowSubclass(GetDlgItem(page, IDC_ARGS), ArgsBoxProc, 0, 0);
}
