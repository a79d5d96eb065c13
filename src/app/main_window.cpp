#include "app/main_window.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <memory>

#include "app/images.h"
#include "app/menus.h"
#include "app/open_script.h"
#include "app/pages.h"
#include "app/timer.h"
#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/perf_clock.h"
#include "base/tab_table.h"
#include "base/ui_thread.h"
#include "editor/editor.h"
#include "exec/panes.h"
#include "exec/shared_block.h"
#include "exec/runner.h"
#include "installers/installers.h"
#include "pyenv/inventory.h"
#include "pyenv/library_lists.h"
#include "pyenv/measurements.h"
#include "pyenv/package_manager.h"
#include "resources/resource.h"

static HWND g_statusFields[3];
constexpr int kStatusHeight = 25;
constexpr int kPageTopInset = 23;  // below the tab items

// The close-all "X": exists from the first script tab on.
static HWND g_closeAllButton;
constexpr UINT kCloseTabCommand = IDC_CLOSE_BUTTON;

// Clicks on the small close buttons of the tab strip. The tab is closed through
// a posted command: closing it here would destroy the button inside its own
// window procedure.
static LRESULT CALLBACK CloseButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR) noexcept {
    if (message == WM_LBUTTONUP) {
        PostMessageA(g_mainWindow, WM_COMMAND, MAKEWPARAM(kCloseTabCommand, 0), reinterpret_cast<LPARAM>(button));
    } else if (message == WM_MOUSEMOVE && button != g_closeAllButton) {
        int tab = g_tabs.FindByCloseButton(button);
        if (tab >= 0 && !g_tabs[tab].closeHover) {
            g_tabs[tab].closeHover = 1;
            SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(ButtonBitmaps().tabCloseHot));
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, button, 0};
            TrackMouseEvent(&track);
        }
    } else if (message == WM_MOUSELEAVE) {
        int tab = g_tabs.FindByCloseButton(button);
        if (tab >= 0 && g_tabs[tab].closeHover) {
            g_tabs[tab].closeHover = 0;
            SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(ButtonBitmaps().tabClose));
        }
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

static HWND CreateCloseButton(const char* text, int x, int y, int width, int height, HBITMAP image) {
    HWND button = CreateWindowExA(0, "Button", text, WS_CHILD | WS_VISIBLE | BS_BITMAP, x, y, width, height, g_tabStrip,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_CLOSE_BUTTON)), g_instance, nullptr);
    SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
    SetWindowSubclass(button, CloseButtonProc, 0, 0);
    return button;
}

// After tabs were inserted or removed: every record's tab rectangle, item data
// and page id follow its index, and the close buttons sit on their tabs again.
static void RefreshTabRecords() {
    RECT strip;
    GetClientRect(g_tabStrip, &strip);
    for (int i = 0; i < kTabRecordCount; i++) {
        TabRecord& tab = g_tabs[i];
        tab.itemRect = {};
        if (!tab.page) continue;
        tab.tabIndex = static_cast<uint32_t>(i);
        SetWindowLongPtrA(tab.page, GWLP_ID, PageControlId(i));
        SendMessageA(g_tabStrip, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&tab.itemRect));
        TCITEMA item = {};
        item.mask = TCIF_PARAM;
        item.lParam = i;
        SendMessageA(g_tabStrip, TCM_SETITEMA, i, reinterpret_cast<LPARAM>(&item));
        if (tab.closeButton)
            SetWindowPos(tab.closeButton, HWND_TOP, tab.itemRect.right - 15, tab.itemRect.top + 2, 0, 0,
                         SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (g_closeAllButton)
        SetWindowPos(g_closeAllButton, HWND_TOP, strip.right - 20, strip.top + 1, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void AddTab(const char* label, int index) {
    char text[80];
    snprintf(text, sizeof text, "%s      ", label);
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.lParam = index;
    SendMessageA(g_tabStrip, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
    g_tabs.count++;
    if (g_tabs.count >= 6 && !g_closeAllButton) {
        RECT strip;
        GetClientRect(g_tabStrip, &strip);
        g_closeAllButton = CreateCloseButton("X", strip.right - 20, strip.top + 1, 19, 18, ButtonBitmaps().closeAll);
    }
    if (index >= kFixedTabCount) {
        HBITMAP close = ButtonBitmaps().tabClose;
        g_tabs[index].closeButton = CreateCloseButton("x", 0, 0, 15, 15, close);
        g_tabs.ForEachScriptTab([close](int, TabRecord& tab) {
            if (tab.closeButton)
                SendMessageA(tab.closeButton, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(close));
        });
        ShowWindow(g_closeAllButton, SW_SHOW);
    }
    RefreshTabRecords();
}

void RemoveTab(int index) {
    if (!TabTable::IsScriptIndex(index) || !g_tabs[index].page) return;
    int current = g_tabs.current;
    SendMessageA(g_tabStrip, TCM_DELETEITEM, index, 0);
    if (g_tabs[index].closeButton) DestroyWindow(g_tabs[index].closeButton);
    DestroyWindow(g_tabs[index].page);
    g_tabs.Remove(index);
    g_tabs.count--;
    RefreshTabRecords();
    if (g_tabs.count <= kFixedTabCount && g_closeAllButton) ShowWindow(g_closeAllButton, SW_HIDE);
    // The page on show stays; closing the page on show shows the Scripts page.
    g_tabs.current = current > index ? current - 1 : current;
    SelectTab(current == index ? kTabScripts : g_tabs.current);
}

void CloseScriptTab(int index) {
    if (EndTabRun(index)) RemoveTab(index);
}

bool EditorsAllowClose() {
    for (int i = kFixedTabCount; i < kTabRecordCount; i++)
        if (g_tabs[i].page && !EditorAllowsClose(g_tabs[i].page)) return false;
    return true;
}

void CloseAllScriptTabs() {
    if (!EditorsAllowClose()) return;
    for (int i = kTabRecordCount - 1; i >= kFixedTabCount; i--)
        if (g_tabs[i].page) CloseScriptTab(i);
    if (g_closeAllButton) ShowWindow(g_closeAllButton, SW_HIDE);
}

// The rectangle a page takes: the tab strip's client area below the tab items.
static RECT PageRect() {
    RECT strip;
    GetClientRect(g_tabStrip, &strip);
    MapWindowPoints(g_tabStrip, g_mainWindow, reinterpret_cast<POINT*>(&strip), 2);
    strip.top += kPageTopInset;
    return strip;
}

// Gives the keyboard focus to the control a page starts in.
static void FocusPage(int index) {
    static const int kFocus[kFixedTabCount] = {IDC_WEB_SEARCH, IDC_SEARCH_TEXT, IDC_REPO_ADDRESS, IDC_PACKAGE_SEARCH, 0};
    HWND page = g_tabs[index].page;
    if (index >= kFixedTabCount) {  // a script tab: its editor, else its output pane
        HWND editorHost = GetDlgItem(page, IDC_EDITOR_HOST);
        HWND editor = editorHost ? GetDlgItem(editorHost, IDC_EDITOR) : nullptr;
        SetFocus(editor ? editor : GetDlgItem(page, IDC_OUTPUT));
        return;
    }
    if (kFocus[index]) SetFocus(GetDlgItem(page, kFocus[index]));
}

// Hides the page on show and shows page index in its place.
static void ShowPage(int index) {
    if (HWND current = g_tabs[g_tabs.current].page) ShowWindow(current, SW_HIDE);
    g_tabs.current = index;
    SendMessageA(g_tabStrip, TCM_SETCURSEL, index, 0);
    RECT r = PageRect();
    HWND page = g_tabs[index].page;
    SetWindowPos(page, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
}

bool SelectTab(int index) {
    if (index < 0 || index >= kTabRecordCount || !g_tabs[index].page) return false;
    ShowPage(index);
    FocusPage(index);
    return true;
}

void SaveWindowPlacement() {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(g_mainWindow, &placement)) return;
    const RECT& r = placement.rcNormalPosition;
    g_settings.winX = r.left;
    g_settings.winY = r.top;
    g_settings.winCx = r.right - r.left;
    g_settings.winCy = r.bottom - r.top;
    g_settings.winCmdShow = static_cast<int32_t>(placement.showCmd);
}

static void DrawTab(const DRAWITEMSTRUCT* item) {
    // Drawn as wide text: DrawTextA converts by the font's character set, not
    // the program's UTF-8 code page, and would show a script's name garbled.
    WCHAR text[257] = {};
    TCITEMW tab = {};
    tab.mask = TCIF_TEXT;
    tab.pszText = text;
    tab.cchTextMax = 256;
    SendMessageW(g_tabStrip, TCM_GETITEMW, item->itemID, reinterpret_cast<LPARAM>(&tab));
    int index = static_cast<int>(item->itemID);
    bool unsaved = index < kTabRecordCount && g_tabs[index].unsaved;
    COLORREF colour = unsaved                             ? RGB(250, 0, 250)
                      : (item->itemState & ODS_SELECTED) ? RGB(0, 0, 250)
                                                         : RGB(0, 0, 0);
    RECT r = item->rcItem;
    FillRect(item->hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(item->hDC, TRANSPARENT);
    SetTextColor(item->hDC, colour);
    DrawTextW(item->hDC, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

static void ShowInterpreterStatus() {
    char text[300];
    snprintf(text, sizeof text, "Python=%s Pip%s", g_settings.pyversion, g_settings.pipVersion);
    SetWindowTextA(g_statusFields[1], text);
}

// Where the main window's own children go in a client area of width x height
// (x, y, width, height each). They are made in place, and moved on a resize.
struct MainWindowGeometry {
    int strip[4];
    int status[3][4];
    int progress[4];
};

static MainWindowGeometry GeometryFor(int width, int height) {
    int y = height - kStatusHeight;
    return {{2, 2, width - 4, height - 27},
            {{0, y, 300, kStatusHeight},
             {300, y, 300, kStatusHeight},
             {600, y, width > 600 ? width - 600 : 0, kStatusHeight}},
            {width - 300, y, 300, kStatusHeight}};
}

static void Place(HWND window, const int (&box)[4]) { MoveWindow(window, box[0], box[1], box[2], box[3], TRUE); }

static void LayoutMainWindow(int width, int height) {
    MainWindowGeometry geometry = GeometryFor(width, height);
    Place(g_tabStrip, geometry.strip);
    if (HWND page = g_tabs[g_tabs.current].page) {
        RECT r = PageRect();
        MoveWindow(page, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    for (int i = 0; i < 3; i++) Place(g_statusFields[i], geometry.status[i]);
    if (g_progressBar) Place(g_progressBar, geometry.progress);
    ShowInterpreterStatus();
    SaveWindowPlacement();
}

static HWND MakeChild(const char* windowClass, DWORD style, const int (&box)[4], int id) {
    return CreateWindowExA(0, windowClass, "", WS_CHILD | style, box[0], box[1], box[2], box[3], g_mainWindow,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance, nullptr);
}

// The window is not shown yet: nothing to redraw, and under Wine each redraw
// request of every child is a trip through the server.
static BOOL CALLBACK SetStockFont(HWND child, LPARAM font) noexcept {
    SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}

// The window and everything in it take the stock variable-pitch font, once each.
// SetStockFont is not called directly: a noexcept function inlined here would
// bring C++ clean-up code into the main window procedure (see there).
static void GiveStockFont(HWND window) {
    WPARAM font = reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT));
    SendMessageA(window, WM_SETFONT, font, FALSE);
    EnumChildWindows(window, SetStockFont, static_cast<LPARAM>(font));
}

static constexpr int kPageTemplates[kFixedTabCount] = {IDD_PAGE_MAIN, IDD_PAGE_SCRIPTS, IDD_PAGE_NOTHING,
                                                      IDD_PAGE_SETTINGS, IDD_PAGE_SYSTEM};

// Makes fixed page i and sets it up. Its controls take the program's font once
// the set-up has added its own.
static void MakeFixedPage(int index) {
    HWND page = CreatePage(kPageTemplates[index], index);
    g_tabs[index].page = page;
    g_tabs[index].tabIndex = static_cast<uint32_t>(index);
    if (index == kTabScripts) {
        CheckDlgButton(page, IDC_INCLUDE_TEXT, g_searchFlags.includeText ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(page, IDC_SUBFOLDER, g_searchFlags.subfolders ? BST_CHECKED : BST_UNCHECKED);
    }
    SendMessageA(page, CVM_PAGE_SETUP, 0, 0);
    GiveStockFont(page);
}

static double g_mainPageSelectMs;  // for the start-up log line

// The installers' progress bar, hidden until a batch of installers runs.
static void MakeProgressBar() {
    RECT client;
    GetClientRect(g_mainWindow, &client);
    g_progressBar = MakeChild(PROGRESS_CLASSA, 0, GeometryFor(client.right, client.bottom).progress, 0);
    SendMessageA(g_progressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 90));
}

// What the user does not see yet is made once the window is up, so that
// start-up shows the window as soon as the Main page is ready.
static void MakeHiddenPages() {
    double start = PerfMilliseconds();
    MakeWebResultsBox();
    for (int i = 0; i < kFixedTabCount; i++)
        if (!g_tabs[i].page) MakeFixedPage(i);
    RefreshTabRecords();
    MakeProgressBar();
    LoadLargeIcons();
    // The inventory follows the pages: its lists are on the Settings page, and
    // offering a missing pip shows the System page.
    RefreshInventoryFromCache();
    ShowInventory();
    PublishSettings(g_settings);  // with the pip version the inventory found
    LogMessage("showwintm(%d,%d)", static_cast<int>(g_mainPageSelectMs),
               static_cast<int>(PerfMilliseconds() - start));
    // A first run offers PyTorch once the window is up, so the question has an owner.
    if (g_firstRun) PostMessageA(g_mainWindow, CVM_OFFER_TORCH, 0, 0);
}

// Under Wine the X driver converts the icon for the window manager.
static void SetWindowIcons(HWND window) {
    HICON icon = static_cast<HICON>(LoadImageA(g_instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 32, 32, 0));
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

// Makes what the first look at the window needs. Without the common controls
// there is no window to show: it is destroyed, and CreateMainWindow fails.
static void InitMainWindow(HWND window) {
    g_mainWindow = window;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES};
    if (!InitCommonControlsEx(&controls)) {
        DestroyWindow(window);
        return;
    }

    // Placed before its children are made, so that they are laid out once.
    if (g_settings.winCx > 0)
        MoveWindow(window, g_settings.winX, g_settings.winY, g_settings.winCx, g_settings.winCy, FALSE);

    RECT client;
    GetClientRect(window, &client);
    MainWindowGeometry geometry = GeometryFor(client.right, client.bottom);
    g_tabStrip = MakeChild(WC_TABCONTROLA, WS_VISIBLE | WS_CLIPSIBLINGS | TCS_OWNERDRAWFIXED | TCS_FIXEDWIDTH,
                           geometry.strip, IDC_TABSTRIP);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(g_tabStrip));

    // Log lines wait for the System page's pane until it is made.
    AttachLogPane();
    LogMessage("WinVer:%.2f \r\n Python %s:%s", g_settings.osMajorVersion, g_settings.pyversion, g_settings.pypath);

    static const char* const kLabels[kFixedTabCount] = {"Main", "Scripts", "Nothing", "Settings", "System"};
    SendMessageA(g_tabStrip, WM_SETREDRAW, FALSE, 0);  // not redrawn for each item
    for (int i = 0; i < kFixedTabCount; i++) AddTab(kLabels[i], i);
    SendMessageA(g_tabStrip, WM_SETREDRAW, TRUE, 0);

    static const int kStatusIds[3] = {IDC_STATUS_LEFT, IDC_STATUS_MIDDLE, IDC_STATUS_RIGHT};
    for (int i = 0; i < 3; i++)
        g_statusFields[i] = MakeChild("EDIT", WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_READONLY, geometry.status[i],
                                      kStatusIds[i]);

    StartTimer();

    MakeFixedPage(kTabMain);
    RefreshTabRecords();
    double selectStart = PerfMilliseconds();
    ShowPage(kTabMain);  // the focus follows once the window is painted
    g_mainPageSelectMs = PerfMilliseconds() - selectStart;

    // The pages took the font when they were made.
    GiveStockFont(g_tabStrip);
    for (HWND field : g_statusFields) GiveStockFont(field);

    // Everything was made in place; the status and the saved placement follow as after a resize.
    ShowInterpreterStatus();
    SaveWindowPlacement();
}

// Not noexcept, unlike the other procedures: under Winelib a fault in a command
// must meet no C++ clean-up code (a noexcept function has some) on its way to
// the crash filter, or the program ends without a report.
static INT_PTR CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitMainWindow(window);
            return FALSE;  // the focus is placed once the window is painted
        case WM_NOTIFY: {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
            static bool firstOtherNotification = true;
            if (header->hwndFrom == g_tabStrip && header->code == TCN_SELCHANGE) {
                // A page not made yet (in the first moments after start) leaves the strip on the page shown.
                if (!SelectTab(static_cast<int>(SendMessageA(g_tabStrip, TCM_GETCURSEL, 0, 0))))
                    SendMessageA(g_tabStrip, TCM_SETCURSEL, g_tabs.current, 0);
            } else if (firstOtherNotification) {
                firstOtherNotification = false;
                SelectTab(kTabMain);
            }
            return TRUE;
        }
        case WM_DRAWITEM:
            if (wParam == IDC_TABSTRIP) {
                DrawTab(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
                return TRUE;
            }
            return FALSE;
        case WM_ACTIVATEAPP:
            SetProgramInFront(wParam != FALSE);
            return FALSE;
        case WM_SIZE:
            if (g_tabStrip) LayoutMainWindow(LOWORD(lParam), HIWORD(lParam));
            return TRUE;
        case WM_MOVE:
            if (g_tabStrip) SaveWindowPlacement();
            return TRUE;
        case CVM_SHOW_POPUP:
            ShowPopupMenu(static_cast<int>(wParam));
            return TRUE;
        case CVM_OPEN_SCRIPT:  // a dialog procedure hands its result back through DWLP_MSGRESULT
            SetWindowLongPtrA(window, DWLP_MSGRESULT, OpenScript(reinterpret_cast<const char*>(lParam), wParam != 0));
            return TRUE;
        case CVM_RUN_OUTPUT:
            SetWindowLongPtrA(window, DWLP_MSGRESULT, ServeRunOutput(lParam));
            return TRUE;
        case CVM_APPEND_LOG:
            AppendLogPane(lParam);
            return TRUE;
        case CVM_INVENTORY_CHANGED:
            RefreshInventory(0);
            ShowInventory();
            return TRUE;
        case CVM_MEASUREMENTS_READY:
            FillLibraryLists();
            MeasurementsReady();
            return TRUE;
        case CVM_OFFER_MODULE: {
            // No C++ object with a destructor in this procedure: under Winelib a
            // fault in a command would meet its clean-up code before the crash
            // filter, and the program would end without a report.
            char* module = reinterpret_cast<char*>(lParam);
            OfferModuleInstall(module);
            delete[] module;
            return TRUE;
        }
        case CVM_SHOW_PACKAGE_MENU:
            ShowPackageMenu(static_cast<int>(wParam), reinterpret_cast<HWND>(lParam));
            return TRUE;
        case CVM_OPEN_PACKAGE:
            OpenPackage(reinterpret_cast<const char*>(lParam));
            return TRUE;
        case WM_COMMAND:
            return HandleMainCommand(window, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        case CVM_SELECT_TAB:
            SelectTab(static_cast<int>(wParam));
            return TRUE;
        case CVM_RUN_ON_UI_THREAD:
            RunUiTaskMessage(reinterpret_cast<void*>(lParam), wParam != 0);
            return TRUE;
        case CVM_OFFER_TORCH:
            OfferTorchInstall();
            return TRUE;
        case CVM_MAKE_HIDDEN_PAGES:
            MakeHiddenPages();
            return TRUE;
        case WM_CLOSE: {
            if (!EditorsAllowClose()) return TRUE;  // the user kept an unsaved script open
            SaveWindowPlacement();
            SaveSettings();
            TimerCost cost = TimerCostSoFar();
            ConsoleTrace("timer: %llu ticks, %.4f ms per tick, longest %.3f ms\n",
                         static_cast<unsigned long long>(cost.ticks),
                         cost.ticks ? cost.milliseconds / static_cast<double>(cost.ticks) : 0.0, cost.longest);
            PostQuitMessage(0);
            return TRUE;
        }
    }
    return FALSE;
}

// The editors' unsaved mark on their tabs, and the caret position in the status strip.
static void ShowEditorModified(HWND page, bool modified) {
    for (int i = kFixedTabCount; i < kTabRecordCount; i++) {
        if (g_tabs[i].page != page) continue;
        g_tabs[i].unsaved = modified;
        InvalidateRect(g_tabStrip, nullptr, TRUE);
        UpdateWindow(g_tabStrip);
        return;
    }
}

static void ShowEditorCaret(const char* position) { SetDlgItemTextA(g_mainWindow, IDC_STATUS_RIGHT, position); }

HWND CreateMainWindow() {
    SetEditorObserver({ShowEditorModified, ShowEditorCaret});
    HWND window = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainWindowProc, 0);
    if (!window || !IsWindow(window)) return nullptr;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    // What the first look does not need follows the paint: the icons, the
    // focus (under Wine the first focus starts the input method) and the
    // other pages.
    SetWindowIcons(window);
    FocusPage(g_tabs.current);
    PostMessageA(window, CVM_MAKE_HIDDEN_PAGES, 0, 0);
    return window;
}
