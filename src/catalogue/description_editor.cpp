// The Scripts page's in-place editor of a script's description.
#include "catalogue/scripts_page_parts.h"

#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

#include "base/gui_state.h"
#include "catalogue/side_files.h"
#include "resources/resource.h"

namespace scripts_page {

constexpr DWORD kSecondClickMs = 4400;  // a second click on a Description cell within this edits it
constexpr int kEditorMouseSlack = 20;    // moving the mouse further up or down hides the editor
constexpr int kEditorTextLimit = 500;

// The in-place description editor and the click that may open it.
struct DescriptionEditing {
    HWND editor;
    int row = -1, column = -1;  // the cell of the last click
    DWORD clickTime;
    int record = -1;  // view-table index of the record being edited
    int openedAtY;    // the mouse's screen y when the editor opened
} g_editing;

void HideDescriptionEditor() {
    if (g_editing.editor && IsWindowVisible(g_editing.editor)) ShowWindow(g_editing.editor, SW_HIDE);
}

// Enter stores the text as the record's description and writes it into the
// script's header. A script whose header could not be written keeps showing
// the description that its file holds.
void StoreDescription() {
    int record = g_editing.record;
    HideDescriptionEditor();
    if (record < 0 || record >= g_viewTable.Count()) return;
    char text[kEditorTextLimit + 1] = "";
    GetWindowTextA(g_editing.editor, text, sizeof text);
    MakeOneLine(text);
    ScriptRecord& script = g_viewTable[record];
    char path[kFolderCapacity * 2];
    RecordPath(script, path, sizeof path);
    if (WriteDescription(path, text)) snprintf(script.description, sizeof script.description, "%s", text);
    SetFocus(g_state.scripts);
    InvalidateRect(g_state.scripts, nullptr, FALSE);
}

// The mouse moved: more than 20 pixels up or down from where the editor opened hides it.
void FollowMouse() {
    if (!IsWindowVisible(g_editing.editor)) return;
    POINT at;
    GetCursorPos(&at);
    if (abs(at.y - g_editing.openedAtY) > kEditorMouseSlack) HideDescriptionEditor();
}

LRESULT CALLBACK DescriptionEditorProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) noexcept {
    switch (message) {
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS | DefSubclassProc(edit, message, wParam, lParam);
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) return StoreDescription(), 0;
            if (wParam == VK_ESCAPE) return HideDescriptionEditor(), 0;
            break;
        case WM_CHAR:
            if (wParam == '\r' || wParam == 27) return 0;  // handled at the key press; no beep
            break;
        case WM_MOUSEMOVE:
            FollowMouse();
            break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

// The scripts list hides the editor when it scrolls or the mouse wanders off.
LRESULT CALLBACK ScriptsListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) noexcept {
    switch (message) {
        case WM_VSCROLL:
        case WM_HSCROLL:
        case WM_MOUSEWHEEL:
            HideDescriptionEditor();
            break;
        case WM_MOUSEMOVE:
            FollowMouse();
            break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

void CreateDescriptionEditor() {
    // A page control like the lists, so that it is found by its id; it is
    // placed over the cell in page coordinates.
    g_editing.editor = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10, 10,
                                       g_state.page,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_DESCRIPTION_EDITOR)),
                                       g_instance, nullptr);
    SendMessageA(g_editing.editor, EM_LIMITTEXT, kEditorTextLimit, 0);
    SetWindowSubclass(g_editing.editor, DescriptionEditorProc, 0, 0);
    SetWindowSubclass(g_state.scripts, ScriptsListProc, 0, 0);
}

void OpenDescriptionEditor(int row) {
    int record = RecordOfRow(row);
    if (record < 0) return;
    RECT cell;
    if (!ListView_GetSubItemRect(g_state.scripts, row, kColumnDescription, LVIR_LABEL, &cell)) return;
    RECT client;
    GetClientRect(g_state.scripts, &client);
    // Bring the whole cell into view first.
    int shift = cell.right > client.right ? cell.right - client.right : 0;
    if (cell.left - shift < 0) shift = cell.left;
    if (shift) {
        ListView_Scroll(g_state.scripts, shift, 0);
        ListView_GetSubItemRect(g_state.scripts, row, kColumnDescription, LVIR_LABEL, &cell);
    }
    g_editing.record = record;
    char text[kEditorTextLimit + 1];
    snprintf(text, sizeof text, "%s", g_viewTable[record].description);
    MakeOneLine(text);  // what Enter stores is what the user saw
    SetWindowTextA(g_editing.editor, text);
    SendMessageA(g_editing.editor, WM_SETFONT, SendMessageA(g_state.scripts, WM_GETFONT, 0, 0), FALSE);
    MapWindowPoints(g_state.scripts, g_state.page, reinterpret_cast<POINT*>(&cell), 2);
    SetWindowPos(g_editing.editor, HWND_TOP, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top + 2,
                 0);
    SendMessageA(g_editing.editor, EM_SETSEL, 0, -1);
    ShowWindow(g_editing.editor, SW_SHOW);
    SetFocus(g_editing.editor);
    POINT at;
    GetCursorPos(&at);
    g_editing.openedAtY = at.y;
}

// A click on a Description cell followed by a second one on the same cell
// within 4.4 seconds opens the editor there; a later second click counts as a
// first click again.
void OnScriptsListClick(int row, int column) {
    bool editorWasOpen = IsWindowVisible(g_editing.editor);
    HideDescriptionEditor();
    ChooseRow(row);
    DWORD now = GetTickCount();
    bool sameCell = row >= 0 && row == g_editing.row && column == g_editing.column;
    if (!editorWasOpen && sameCell && column == kColumnDescription && now - g_editing.clickTime < kSecondClickMs) {
        g_editing.row = -1;
        OpenDescriptionEditor(row);
        return;
    }
    g_editing.row = row;
    g_editing.column = column;
    g_editing.clickTime = now;
}

}  // namespace scripts_page
