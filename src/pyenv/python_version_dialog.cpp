/*
 * Runs the modal dialog in which the user picks a Python interpreter from the installs found on
 * this machine. At WM_INITDIALOG it searches for installs, then builds its label and list view in
 * code, placed in dialog units. Each row keeps the index of its slot in g_foundInstalls. On OK,
 * the selected row's path and label are adopted; settings are then saved, the inventory is
 * refreshed and shown, and the settings page is resized.
 */
#include "pyenv/python_version_dialog.h"

#include <commctrl.h>
#include <stdio.h>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "pyenv/interpreter.h"
#include "pyenv/inventory.h"
#include "pyenv/library_lists.h"
#include "resources/resource.h"

static HWND CreateChild(HWND dialog, DWORD exStyle, const char* windowClass, const char* text, DWORD style,
                        RECT area, int id) {
    MapDialogRect(dialog, &area);  // the area is in dialog units, like the template
    HWND child = CreateWindowExA(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, area.left, area.top,
                                 area.right - area.left, area.bottom - area.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance, nullptr);
    // Gives the child the dialog's font, which controls made with CreateWindowEx do not get on
    // their own.
    SendMessageA(child, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), FALSE);
    return child;
}

// One row per found install, up to the first empty path.
static void FillInstallList(HWND list) {
    RECT client;
    GetClientRect(list, &client);
    char heading[] = "Interpreter";
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    // A single column as wide as the list, with no header, so each row reads as one line.
    column.cx = client.right - client.left;
    column.pszText = heading;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    // AdoptChosenInstall relies on row i matching slot i. The loop stops at the capacity or at the
    // first empty path.
    for (int i = 0; i < kFoundInstallsCapacity && g_foundInstalls.path[i][0]; i++) {
        // The buffer holds the label, the path and the prefix; snprintf cuts any longer text.
        char text[2 * kFoundInstallTextWidth + 16];
        snprintf(text, sizeof text, "Version:%s   %s", g_foundInstalls.label[i], g_foundInstalls.path[i]);
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = text;
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
}

static void OpenInstallList(HWND dialog) {
    // SearchInstalls runs before the list is filled from g_foundInstalls.
    SearchInstalls();
    CreateChild(dialog, 0, "STATIC", "Interpreters found on this machine:", SS_LEFT, {7, 7, 313, 17},
                IDC_CHOICE_TEXT);
    HWND list = CreateChild(dialog, WS_EX_CLIENTEDGE, "SysListView32", "",
                            WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER,
                            {7, 20, 313, 143}, IDC_CHOICE_LIST);
    // Full-row selection lets a click anywhere on a row select it.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    FillInstallList(list);
    SetFocus(list);
}

// OK: the selected row becomes the interpreter; without a selection nothing happens.
static void AdoptChosenInstall(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CHOICE_LIST);
    // Starting from -1 searches from the first row. With no selection the result is -1, so OK does
    // nothing.
    int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    // The upper bound also keeps the index inside g_foundInstalls.
    if (row < 0 || row >= kFoundInstallsCapacity) return;
    AdoptInterpreter(g_foundInstalls.path[row], g_foundInstalls.label[row]);
    EndDialog(dialog, IDOK);
    SaveSettings();
    RefreshInventory(0);
    LogMessage("py loc %s", g_settings.pypath);
    ShowInventory();
    // If the settings page exists, it gets a WM_SIZE so its size handler runs again after the
    // interpreter changes.
    if (HWND settingsPage = g_tabs[kTabSettings].page) SendMessageA(settingsPage, WM_SIZE, SIZE_RESTORED, 0);
}

static INT_PTR CALLBACK PythonVersionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) noexcept {
    switch (message) {
        case WM_INITDIALOG:
            OpenInstallList(dialog);
            return FALSE;  // the focus is set already
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                AdoptChosenInstall(dialog);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
    }
    // Unhandled messages return FALSE so that default dialog handling applies.
    return FALSE;
}

void ShowPythonVersionDialog(HWND owner) {
    // Blocks until the procedure calls EndDialog with IDOK or IDCANCEL.
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_PYTHON_VERSION), owner, PythonVersionProc, 0);
}
