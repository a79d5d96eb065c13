/* The first-look floor's windows: what Corvane shows at start-up, made the same
 * way and from the same templates, with none of the program's other work. The
 * tab strip with five tabs, the three status fields, the Main page and its
 * website list with four columns, given the stock font and laid out. Linked
 * with floor.c (FLOOR_FIRST_LOOK) and the program's own resources by
 * tools/bench_startup.py. */
#include <windows.h>
#include <commctrl.h>

#include "resource.h"

void MakeFirstLook(HWND window);

static INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM w, LPARAM l) { return FALSE; }

static BOOL CALLBACK SetFont(HWND child, LPARAM font) {
    SendMessageA(child, WM_SETFONT, (WPARAM)font, FALSE);
    return TRUE;
}

static HWND Child(HWND parent, const char* windowClass, DWORD style, int x, int y, int w, int h, int id) {
    return CreateWindowExA(0, windowClass, "", WS_CHILD | style, x, y, w, h, parent, (HMENU)(INT_PTR)id,
                           GetModuleHandleA(NULL), NULL);
}

void MakeFirstLook(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    HFONT font = GetStockObject(ANSI_VAR_FONT);

    HWND strip = Child(window, WC_TABCONTROLA, WS_VISIBLE | WS_CLIPSIBLINGS | TCS_OWNERDRAWFIXED | TCS_FIXEDWIDTH, 0,
                       0, r.right, 25, IDC_TABSTRIP);
    static const char* const labels[] = {"Main      ", "Scripts      ", "Nothing      ", "Settings      ",
                                         "System      "};
    SendMessageA(strip, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 5; i++) {
        TCITEMA item = {TCIF_TEXT | TCIF_PARAM};
        item.pszText = (char*)labels[i];
        item.lParam = i;
        SendMessageA(strip, TCM_INSERTITEMA, i, (LPARAM)&item);
    }
    SendMessageA(strip, WM_SETREDRAW, TRUE, 0);
    for (int i = 0; i < 3; i++)
        SendMessageA(Child(window, "EDIT", WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_READONLY, 300 * i,
                           r.bottom - 25, 300, 25, IDC_STATUS_LEFT + i),
                     WM_SETFONT, (WPARAM)font, FALSE);

    HINSTANCE instance = GetModuleHandleA(NULL);
    HWND page = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_PAGE_MAIN), window, PageProc, 0);
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, 0,
                                0, 10, 10, page, (HMENU)(INT_PTR)IDC_WEB_LIST, instance, NULL);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP |
                                                LVS_EX_SUBITEMIMAGES);
    static const char* const headers[] = {"AppName", "Version", "Description", "Category"};
    static const int widths[] = {170, 60, 420, 200};
    for (int c = 0; c < 4; c++) {
        LVCOLUMNA column = {LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM};
        column.pszText = (char*)headers[c];
        column.cx = widths[c];
        column.iSubItem = c;
        ListView_InsertColumn(list, c, &column);
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    SetDlgItemTextA(page, IDC_WELCOME,
                    "Welcome Guest.  Click Logon in the bottom right to access your apps from the website");
    SendMessageA(page, WM_SETFONT, (WPARAM)font, FALSE);
    EnumChildWindows(page, SetFont, (LPARAM)font);

    SendMessageA(strip, TCM_SETCURSEL, 0, 0);
    SetWindowPos(page, HWND_TOP, 0, 25, r.right, r.bottom - 50, SWP_SHOWWINDOW);
    MoveWindow(list, 12, 120, r.right - 40, r.bottom - 170, FALSE);
    MoveWindow(GetDlgItem(page, IDC_WEB_SEARCH), 10, 90, 115, 20, FALSE);
    MoveWindow(GetDlgItem(page, IDC_WEB_SEARCH_BUTTON), 135, 90, 100, 20, FALSE);
    SendMessageA(strip, WM_SETFONT, (WPARAM)font, FALSE);
}
