#include "app/pages.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "app/images.h"
#include "app/keyboard_driver.h"
#include "pyenv/library_lists.h"
#include "app/page_layout.h"
#include "app/settings_load.h"
#include "app/settings_page.h"
#include "app/timing.h"
#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "catalogue/scripts_page.h"
#include "catalogue/website.h"
#include "exec/pane_input.h"
#include "exec/panes.h"
#include "exec/run_history_list.h"
#include "editor/editor.h"
#include "exec/runner.h"
#include "online/login.h"
#include "platform/platform.h"
#include "pyenv/inventory.h"
#include "resources/resource.h"

static int TabIndexOf(HWND page) { return GetDlgCtrlID(page) - IDC_PAGE_BASE; }

// Set in WM_WINDOWPOSCHANGED when the client area keeps its size (no WM_SIZE
// follows); Wine's headers name it, MinGW's do not.
constexpr UINT kSwpNoClientSize = 0x0800;

// Only the page on show is laid out: a hidden one is laid out when it shows,
// so that a page set up before it shows is laid out once.
static void LayoutPage(HWND page) {
    int index = TabIndexOf(page);
    if (index != g_tabs.current || !(GetWindowLongPtrA(page, GWL_STYLE) & WS_VISIBLE)) return;
    RECT r;
    GetClientRect(page, &r);
    RECT count = {};
    if (HWND countBox = GetDlgItem(page, IDC_SCRIPT_COUNT)) {
        GetWindowRect(countBox, &count);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&count), 2);
    }
    ControlPlacement placements[32];
    int n = PlacePageControls(index, r.right - r.left, r.bottom - r.top, count.right, count.bottom, placements, 32);
    // Before the window first shows there is nothing to repaint, and under Wine
    // every repaint request is a trip through the server.
    BOOL repaint = IsWindowVisible(page);
    for (int i = 0; i < n; i++) {
        const ControlPlacement& p = placements[i];
        if (HWND control = GetDlgItem(page, p.id)) MoveWindow(control, p.x, p.y, p.width, p.height, repaint);
    }
    if (index >= kFixedTabCount) LayoutEditorPage(page, r.right - r.left, r.bottom - r.top);
    if (index == kTabSettings) ShowWindow(GetDlgItem(page, IDC_PACKAGE_RESULTS), SW_HIDE);
}

// The Refresh button of the Scripts page lights up while the mouse is over it.
static LRESULT CALLBACK RefreshButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR hot) noexcept {
    if (message == WM_MOUSEMOVE && !hot) {
        SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(ButtonBitmaps().refreshHot));
        SetWindowSubclass(button, RefreshButtonProc, 0, 1);
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, button, 0};
        TrackMouseEvent(&track);
    } else if (message == WM_MOUSELEAVE) {
        SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(ButtonBitmaps().refresh));
        SetWindowSubclass(button, RefreshButtonProc, 0, 0);
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

static void SetUpMainPage(HWND page) {
    SetLoginReplyHandler(RefreshWebsiteList);
    if (g_settings.userName[0] == 0 || strcmp(g_settings.userName, "guest") == 0) {
        SetDlgItemTextA(page, IDC_WELCOME,
                        "Welcome Guest.  Click Logon in the bottom right to access your apps from the website");
        RefreshWebsiteList();
    } else {
        FillMachineNumber();  // the login sends it
        RequestLogin();
        TimingMark("Login");
    }
    TimingMark("tab0L");
}

static void SetUpScriptsPage(HWND page) {
    HWND refresh = GetDlgItem(page, IDC_REFRESH);
    SendMessageA(refresh, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(ButtonBitmaps().refresh));
    SetWindowSubclass(refresh, RefreshButtonProc, 0, 0);
    RefreshScriptLists();
    TimingMark("tab1L");
}

static void SetUpNothingPage(HWND page) {
    if (!GetDlgItem(page, IDC_LISTENER))
        CreateWindowExA(0, "BUTTON", "?", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 330, 50, 275, 30, page,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_LISTENER)), g_instance, nullptr);
}

static void SetUpSettingsPage(HWND page) {
    CheckDlgButton(page, IDC_SHOW_CPU, g_settings.showCpu ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, IDC_EDITOR_MODE, g_settings.editorMode ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(page, IDC_PACKAGE_RESULTS, "Results");
    AttachPackageSearchKeys(page);
    TimingMark("tab3L");
}

static void SetUpSystemPage(HWND page) {
    TimingMark("tab4S");
    SendDlgItemMessageA(page, IDC_LOG_PANE, EM_SETLIMITTEXT, kPaneTextLimit, 0);
    ShowEarlyLogLines();
    CreateRunHistoryList(page);
    TimingMark("tab4L");
    LogMessage("\r\n%s", TimingLine());
}

// A script page's buttons carry the hotkey names; its pane takes typed input.
static void SetUpScriptPage(HWND page) {
    int index = TabIndexOf(page);
    if (index < kFixedTabCount) return;
    const TabRecord& tab = g_tabs[index];
    char text[300];
    snprintf(text, sizeof text, "%s %s", g_settings.keyDebug, kRunButtonLabels[tab.debugState ? kLabelStopDebug : kLabelDebug]);
    SetDlgItemTextA(page, IDC_DEBUG, text);
    // The label follows the run: a fast script may have ended already.
    const char* state = tab.slotId < 0 ? "Restart"
                        : TheRunSlot(tab.slotId).running ? "Stop"
                        : g_settings.editorMode ? "Start" : "Restart";
    snprintf(text, sizeof text, "%s %s", g_settings.keyRestart, state);
    SetDlgItemTextA(page, IDC_RESTART, text);
    snprintf(text, sizeof text, "%s %s", g_settings.keyEdit, "Edit");
    SetDlgItemTextA(page, IDC_EDIT, text);
    AttachScriptPageInput(page);
    if (tab.scriptPath[0]) FillRunTabImports(GetDlgItem(page, IDC_IMPORTS_LIST), tab.scriptPath);
}

static void SetUpPage(HWND page) {
    switch (TabIndexOf(page)) {
        case kTabMain: SetUpMainPage(page); break;
        case kTabScripts: SetUpScriptsPage(page); break;
        case kTabNothing: SetUpNothingPage(page); break;
        case kTabSettings: SetUpSettingsPage(page); break;
        case kTabSystem: SetUpSystemPage(page); break;
    }
}

static void OnPageShown(HWND page) {
    if (TabIndexOf(page) == kTabScripts) OnScriptsPageShown();
    static bool driverChecked;
    if (TabIndexOf(page) == kTabSystem && !driverChecked) {
        driverChecked = true;
        CheckKeyboardDriverStatus();
    }
    if (TabIndexOf(page) == kTabSystem) RefreshRunHistoryMarks();
    if (TabIndexOf(page) == kTabNothing) {
        char folder[kFolderCapacity];
        if (plat::GetCurrentFolder(folder, sizeof folder)) SetDlgItemTextA(page, IDC_DOWNLOAD_FOLDER, folder);
    }
}

static INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_INITDIALOG:
            return FALSE;  // focus is placed when the page is selected
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            // Script output is white on black.
            if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == IDC_OUTPUT) {
                HDC dc = reinterpret_cast<HDC>(wParam);
                SetTextColor(dc, RGB(255, 255, 255));
                SetBkColor(dc, RGB(0, 0, 0));
                return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
            }
            return FALSE;
        case WM_SIZE:
            LayoutPage(page);
            return TRUE;
        case WM_WINDOWPOSCHANGED: {
            // SelectTab shows a page with SetWindowPos, which sends no WM_SHOWWINDOW.
            // A new size brings WM_SIZE, and with it the layout, after this.
            UINT flags = reinterpret_cast<const WINDOWPOS*>(lParam)->flags;
            if (flags & SWP_SHOWWINDOW) {
                if (flags & (SWP_NOSIZE | kSwpNoClientSize)) LayoutPage(page);
                OnPageShown(page);
            }
            return FALSE;
        }
        case CVM_PAGE_SETUP:
            SetUpPage(page);
            return TRUE;
        case CVM_SCRIPT_PAGE_SETUP:
            SetUpScriptPage(page);
            return TRUE;
        case WM_NOTIFY: {
            LRESULT result = 0;
            if (TabIndexOf(page) == kTabScripts &&
                HandleScriptsPageNotify(reinterpret_cast<const NMHDR*>(lParam), &result)) {
                SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
                return TRUE;
            }
            if (TabIndexOf(page) == kTabSystem &&
                HandleRunHistoryNotify(reinterpret_cast<const NMHDR*>(lParam), &result)) {
                SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
                return TRUE;
            }
            if (TabIndexOf(page) >= kFixedTabCount &&
                reinterpret_cast<const NMHDR*>(lParam)->idFrom == IDC_IMPORTS_LIST &&
                HandleImportsListClick(reinterpret_cast<const NMHDR*>(lParam), IDM_HISTORY_FOLDER, false))
                return TRUE;
            if (TabIndexOf(page) == kTabSettings &&
                HandleLibraryListNotify(reinterpret_cast<const NMHDR*>(lParam), &result)) {
                SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
                return TRUE;
            }
            if (TabIndexOf(page) == kTabMain && HandleWebsiteListNotify(reinterpret_cast<const NMHDR*>(lParam)))
                return TRUE;
            return FALSE;
        }
        case WM_COMMAND:
            if (TabIndexOf(page) == kTabScripts && HandleScriptsPageCommand(LOWORD(wParam), HIWORD(wParam))) return TRUE;
            return HandlePageCommand(page, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    }
    return FALSE;
}

void MakeWebResultsBox() {
    HWND page = g_tabs[kTabMain].page;
    if (!page || GetDlgItem(page, IDC_WEB_RESULTS)) return;
    HWND box = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, 0, 0,
                               0, 0, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_WEB_RESULTS)), g_instance,
                               nullptr);
    SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), FALSE);
    LayoutPage(page);
}

HWND CreatePage(int templateId, int tabIndex) {
    HWND page = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(templateId), g_mainWindow, PageProc, 0);
    if (page) SetWindowLongPtrA(page, GWLP_ID, PageControlId(tabIndex));
    return page;
}
