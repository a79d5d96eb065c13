/*
 * Fills and drives the two list views on the Settings page from g_inventory: pip packages go in
 * one list, and standard-library, companion and built-in entries go in the other. Rows hold only
 * an inventory index, and their text is supplied on demand through LVN_GETDISPINFOA, so each
 * refill must follow any change to the inventory. FillLibraryLists creates the lists on first use,
 * loads measurements, then inserts the rows that pass the lowercased search filter. Column clicks
 * sort the libraries list in place through CompareRows, using a per-column direction flag.
 */
#include "pyenv/library_lists.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "exec/capture_threads.h"
#include "pyenv/inventory.h"
#include "pyenv/measurements.h"
#include "pyenv/package_filter.h"
#include "resources/resource.h"

namespace {

// kColumnCount doubles as the length of the per-column sort-direction array.
enum LibraryColumn { kColumnName, kColumnVersion, kColumnSize, kColumnDate, kColumnLoadTime, kColumnCount };
// One flag per column, toggled on each click, so every column remembers its own direction. All
// flags start at 0.
int g_sortDescending[kColumnCount];
int g_sortColumn;

HWND SettingsPage() { return g_tabs[kTabSettings].page; }

// Creates a report-view list on the page with the shared small image list, so the icon indexes
// returned by SizeIcon and KindIcon refer to that list.
HWND CreateList(HWND page, int id, DWORD extended) {
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "SysListView32", "",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS,
                                0, 0, 10, 10, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance,
                                nullptr);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(g_smallIcons));
    return list;
}

void AddColumn(HWND list, int index, const char* title, int width) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = width;
    column.pszText = const_cast<char*>(title);
    SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

// Looks up both lists by control ID and creates only those that are missing. Repeated calls
// therefore keep the existing windows and their columns.
void EnsureLists(HWND page, HWND* libraries, HWND* kinds) {
    *libraries = GetDlgItem(page, IDC_PACKAGE_LIST);
    *kinds = GetDlgItem(page, IDC_PACKAGE_KINDS);
    if (!*libraries) {
        *libraries = CreateList(page, IDC_PACKAGE_LIST,
                                LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        static const struct { const char* title; int width; } kColumns[kColumnCount] = {
            {"Library", 270}, {"Version", 70}, {"Size", 70}, {"Date", 70}, {"LoadTime", 70}};
        for (int i = 0; i < kColumnCount; i++) AddColumn(*libraries, i, kColumns[i].title, kColumns[i].width);
    }
    if (!*kinds) {
        *kinds = CreateList(page, IDC_PACKAGE_KINDS, 0);
        AddColumn(*kinds, 0, "Base Library", 95);
    }
}

// Picks the icon by order of magnitude: 999 K gives 10, 1500 K gives 11, 50000 K gives 12, and
// 100000 K or more gives 13.
int SizeIcon(uint32_t sizeKb) {
    if (sizeKb < 1000) return 10;
    if (sizeKb < 10000) return 11;
    if (sizeKb < 100000) return 12;
    return 13;
}

// Folder entries are checked first, so a companion entry that is a folder still gets icon 2.
int KindIcon(const InventoryEntry& entry) {
    if (entry.isFolder) return 2;
    if (entry.kind == kKindCompanion) return 8;
    if (entry.kind == kKindBuiltIn) return 1;
    return 7;
}

// The filter must already be lowercased; matching is a substring search anywhere in the lowercased
// name, and an empty filter passes every entry.
bool PassesFilter(const InventoryEntry& entry, const char* filter) {
    if (!*filter) return true;
    char lower[sizeof entry.name];
    LowerFilterText(entry.name, lower, sizeof lower);
    return strstr(lower, filter) != nullptr;
}

// The text is requested later through LVN_GETDISPINFOA, and lParam stores the inventory index that
// CompareRows and CellText use. Returns false when the list refused the item.
bool InsertRow(HWND list, int row, int entry, int image) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = row;
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.iImage = image;
    item.lParam = entry;
    return SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)) >= 0;
}

void CellText(const InventoryEntry& entry, int column, char* out, size_t cap) {
    switch (column) {
        case kColumnName: snprintf(out, cap, "%s", entry.name); break;
        case kColumnVersion: snprintf(out, cap, "%s", entry.version); break;
        case kColumnSize: snprintf(out, cap, "%uK ", entry.sizeKb); break;
        case kColumnDate: {
            time_t stamp = entry.created;
            // localtime returns shared static storage, so this is called only on the
            // user-interface thread. A stamp of 0 shows as an empty cell.
            struct tm* local = stamp ? localtime(&stamp) : nullptr;  // the user-interface thread's alone
            if (!local || !strftime(out, cap, "%m/%d/%Y, %H:%M", local)) snprintf(out, cap, "%s", "");
            break;
        }
        case kColumnLoadTime: snprintf(out, cap, "%u ms", entry.loadTimeMs); break;
        default: snprintf(out, cap, "%s", "");
    }
}

// lParam values are inventory indexes stored by InsertRow. An out-of-range index compares as equal
// instead of being read. Numeric columns yield -1, 0 or 1 without subtracting, so the result
// cannot overflow.
int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM) noexcept {
    if (a < 0 || b < 0 || a >= g_inventory.Count() || b >= g_inventory.Count()) return 0;
    const InventoryEntry& x = g_inventory[static_cast<int>(a)];
    const InventoryEntry& y = g_inventory[static_cast<int>(b)];
    int order = 0;
    switch (g_sortColumn) {
        case kColumnName: order = lstrcmpiA(x.name, y.name); break;
        case kColumnVersion: order = lstrcmpiA(x.version, y.version); break;
        case kColumnSize: order = (x.sizeKb > y.sizeKb) - (x.sizeKb < y.sizeKb); break;
        case kColumnDate: order = (x.created > y.created) - (x.created < y.created); break;
        case kColumnLoadTime: order = (x.loadTimeMs > y.loadTimeMs) - (x.loadTimeMs < y.loadTimeMs); break;
    }
    // Descending order is obtained by negating the ascending comparison.
    return g_sortDescending[g_sortColumn] ? -order : order;
}

// Shown for a right-click with no row selected. The command is posted to the main window and
// handled there.
void ShowEmptyAreaMenu(HWND list) {
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, IDM_SITE_PACKAGES_FOLDER,
                GetDlgCtrlID(list) == IDC_PACKAGE_KINDS ? "Openz Folder" : "Open Folder");
    POINT at;
    GetCursorPos(&at);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, g_mainWindow, nullptr);
    DestroyMenu(menu);
}

// Reads the name from column 0 of the first selected row, using a buffer the size of an inventory
// name. No selection gives an empty string.
std::string SelectedName(HWND list) {
    int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    if (row < 0) return "";
    char name[sizeof InventoryEntry::name] = "";
    ListView_GetItemText(list, row, 0, name, sizeof name);
    return name;
}

}  // namespace

// The whole refill runs with redraw turned off, and both lists are repainted once at the end.
void FillLibraryLists() {
    HWND page = SettingsPage();
    if (!page) return;
    HWND libraries, kinds;
    EnsureLists(page, &libraries, &kinds);
    char typed[kPackageFilterInput + 1], filter[kPackageFilterInput + 1];
    GetDlgItemTextA(page, IDC_PACKAGE_SEARCH, typed, sizeof typed);
    LowerFilterText(typed, filter, sizeof filter);
    SendMessageA(libraries, WM_SETREDRAW, FALSE, 0);
    SendMessageA(kinds, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(libraries);
    ListView_DeleteAllItems(kinds);
    // Measurements are loaded before rows are inserted, so SizeIcon sees the sizes from the file.
    // This call may also start a size measurement.
    LoadMeasurements();
    bool librariesFull = false, kindsFull = false;
    // Row counters advance separately for each list. Once an insert fails, that list takes no more
    // rows while the other keeps filling.
    for (int i = 0, libraryRow = 0, kindRow = 0; i < g_inventory.Count(); i++) {
        const InventoryEntry& entry = g_inventory[i];
        if (!PassesFilter(entry, filter)) continue;
        // Only pip entries go to the libraries list. Entries with kind at or above
        // kKindStandardLibrary go to the Base Library list, and any other kind is left out.
        if (entry.kind == kKindPip && !librariesFull)
            librariesFull = !InsertRow(libraries, libraryRow++, i, SizeIcon(entry.sizeKb));
        else if (entry.kind >= kKindStandardLibrary && !kindsFull)
            kindsFull = !InsertRow(kinds, kindRow++, i, KindIcon(entry));
    }
    SendMessageA(libraries, WM_SETREDRAW, TRUE, 0);
    SendMessageA(kinds, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(libraries, nullptr, TRUE);
    InvalidateRect(kinds, nullptr, TRUE);
}

// Shows only the last component of CUDA_PATH: "C:\tools\cuda" gives "cuda". An unset variable
// shows "Not Found".
void ShowInterpreterInfo() {
    HWND page = SettingsPage();
    char cuda[4096] = "";
    if (!plat::GetEnv("CUDA_PATH", cuda, sizeof cuda)) cuda[0] = 0;
    const char* cudaName = cuda[0] ? cuda : "Not Found";
    for (const char* p = cuda; *p; p++)
        if ((*p == '\\' || *p == '/') && p[1]) cudaName = p + 1;
    char lines[sizeof g_settings.pyversion + 4200];
    snprintf(lines, sizeof lines, "Python=%s\r\nCuda=%s\r\nPip=%s", g_settings.pyversion, cudaName,
             g_inventory.PipVersionText());
    // The page fields are set only when the Settings page exists. The status line and log are
    // updated regardless.
    if (page) {
        SetDlgItemTextA(page, IDC_PYTHON_INFO, g_settings.pypath);
        SetDlgItemTextA(page, IDC_CUDA_INFO, lines);
    }
    char status[sizeof g_settings.pyversion + 32];
    snprintf(status, sizeof status, "Python=%s Pip%s", g_settings.pyversion, g_inventory.PipVersionText());
    if (g_mainWindow) SetDlgItemTextA(g_mainWindow, IDC_STATUS_MIDDLE, status);
    LogMessage("img base:%s\r\n", g_baseFolder);
}

void ShowInventory() {
    FillLibraryLists();
    ShowInterpreterInfo();
}

// Returns true for every notification from either list that it handles, so the caller stops
// processing it.
bool HandleLibraryListNotify(const NMHDR* header, LRESULT* result) {
    if (header->idFrom != IDC_PACKAGE_LIST && header->idFrom != IDC_PACKAGE_KINDS) return false;
    HWND list = header->hwndFrom;
    switch (header->code) {
        // Text is supplied only when the list asks for it, and the row's lParam index is
        // range-checked against the current inventory.
        case LVN_GETDISPINFOA: {
            auto* info = reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(header));
            int index = static_cast<int>(info->item.lParam);
            if ((info->item.mask & LVIF_TEXT) && index >= 0 && index < g_inventory.Count())
                CellText(g_inventory[index], info->item.iSubItem, info->item.pszText, info->item.cchTextMax);
            return true;
        }
        case LVN_COLUMNCLICK: {
            int column = reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem;
            // Only the libraries list sorts. Clicks on the Base Library list's header are consumed
            // and ignored.
            if (header->idFrom != IDC_PACKAGE_LIST || column < 0 || column >= kColumnCount) return true;
            // The first click on a column turns its flag from 0 to 1, so the first sort on any
            // column is descending.
            g_sortDescending[column] ^= 1;
            g_sortColumn = column;
            SendMessageA(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareRows));
            return true;
        }
        case NM_DBLCLK: {
            std::string name = SelectedName(list);
            // A double-click on an empty area gives no name and starts nothing.
            if (!name.empty()) StartLibraryHelp(name.c_str());
            return true;
        }
        case NM_RCLICK:
            if (ListView_GetNextItem(list, -1, LVNI_SELECTED) < 0) ShowEmptyAreaMenu(list);
            else RequestPackageMenu(POPUP_PACKAGE, list);
            return true;
        case LVN_BEGINLABELEDITA:
            *result = FALSE;
            return true;
    }
    return false;
}
