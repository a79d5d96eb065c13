// The Scripts page's lists over the catalogue's tables: the scripts with their
// cells and sorting, the folder strip and the imports list.
#include "catalogue/scripts_page_parts.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <memory>
#include <string>

#include "base/gui_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "catalogue/import_scan.h"
#include "catalogue/scripts_page.h"
#include "catalogue/side_files.h"
#include "platform/platform.h"
#include "resources/resource.h"

namespace scripts_page {

// FillScriptsList stops after this many rows that pass the library filter, so view-table records
// past the 2000th shown row get no row.
constexpr int kMaxRows = 2000;
// FillImportsList shows at most this many names, whether from a record or from the program-wide
// list; FillRunTabImports has no such cap.
constexpr int kMaxImportRows = 100;
// Index in g_smallIcons given to every folder-strip entry.
constexpr int kFolderImage = 2;
// A scripts row's picture is this plus the record's guiKind, so guiKind 0 takes image 10 and
// guiKind 1 takes image 11.
constexpr int kGuiKindImageBase = 10;

// State shared by both files of the page: the three list handles, the filling and refreshing
// guards, the chosen view-table index, the import filter and the per-column sort directions.
PageState g_state;

// The page window of the Scripts tab; every view created here is its child.
HWND ScriptsPage() { return g_tabs[kTabScripts].page; }

// Joins dir, plat::kSep and name; snprintf cuts the result at cap, so a small buffer gives a
// shortened path.
void RecordPath(const ScriptRecord& record, char* out, size_t cap) {
    snprintf(out, cap, "%s%c%s", record.dir, plat::kSep, record.name);
}

// The control id comes back as idFrom in WM_NOTIFY, which is how HandleScriptsPageNotify tells the
// three lists apart; the page's WM_SIZE layout replaces the 10 by 10 size.
HWND CreateListView(int id, DWORD style) {
    return CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | style, 0, 0, 10,
                           10, ScriptsPage(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance, nullptr);
}

void CreateViews() {
    g_state.page = ScriptsPage();
    g_state.scripts = CreateListView(IDC_SCRIPT_LIST, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS);
    // Without the scripts list nothing else is created, and g_state.scripts stays null, so
    // RefreshScriptLists tries again on its next call.
    if (!g_state.scripts) {
        LogMessage("Listview not created!");
        return;
    }
    ListView_SetExtendedListViewStyle(g_state.scripts,
                                      LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES);
    ListView_SetImageList(g_state.scripts, g_smallIcons, LVSIL_SMALL);
    // The page is laid out later; the tab strip already has the page's width.
    RECT r;
    GetClientRect(g_tabStrip, &r);
    static const struct {
        const char* header;
        int width;  // negative: the list's width less this
    } kColumns[kColumnCount] = {{"Script", 170}, {"Folder", 70}, {"Description", -460}, {"Last", 120}, {"Size", 50}};
    for (int c = 0; c < kColumnCount; c++) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(kColumns[c].header);
        // A negative width is taken from the tab strip's width less 160: with a strip 1000 wide,
        // Description gets 840 - 460 = 380. The clamp below raises any column under 100, so Size's
        // 50 also becomes 100, and a narrow strip leaves Description at 100.
        column.cx = kColumns[c].width > 0 ? kColumns[c].width : (r.right - 160) + kColumns[c].width;
        if (column.cx < 100) column.cx = 100;
        column.iSubItem = c;
        ListView_InsertColumn(g_state.scripts, c, &column);
    }
    g_state.folders = CreateListView(IDC_FOLDER_STRIP, LVS_SMALLICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    ListView_SetImageList(g_state.folders, g_smallIcons, LVSIL_SMALL);
    g_state.imports = CreateListView(IDC_IMPORTS_LIST, LVS_SMALLICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    ListView_SetImageList(g_state.imports, g_smallIcons, LVSIL_SMALL);
    CreateDescriptionEditor();
    CreateFolderButtons();
    SendMessageA(g_state.page, WM_SIZE, 0, 0);  // lay the new views out
}

// Rows hold no text: pszText is LPSTR_TEXTCALLBACKA and lParam is the view-table index, so the
// list asks for each cell through LVN_GETDISPINFOA, which CellText answers. The filling flag makes
// HandleScriptsPageNotify ignore the LVN_ITEMCHANGED notifications that deleting and inserting
// raise.
void FillScriptsList() {
    HWND list = g_state.scripts;
    HideDescriptionEditor();
    g_state.filling = true;
    // Redraw is off while rows are replaced and on again at the end, so the list repaints once.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    int count = g_viewTable.Count();
    // Only a size hint: fewer rows can be inserted because of the filter and kMaxRows.
    ListView_SetItemCount(list, count);
    for (int i = 0, rows = 0; i < count && rows < kMaxRows; i++) {
        if (!PassesLibraryFilter(g_viewTable[i], g_state.libraryFilter)) continue;
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        // Row positions count only shown rows while lParam keeps the table index, so if only
        // records 0 and 2 pass, rows 0 and 1 carry lParam 0 and 2.
        item.iItem = rows++;
        item.pszText = LPSTR_TEXTCALLBACKA;
        item.iImage = kGuiKindImageBase + static_cast<int>(g_viewTable[i].guiKind);
        item.lParam = i;
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    g_state.filling = false;
}

// The status of a module for its picture: the kind of its inventory entry, -1
// when the interpreter has no such module (or nobody tells).
int InventoryKindOf(const char* module) { return g_moduleKindLookup ? g_moduleKindLookup(module) : -1; }

// The imports of the record, or with none the program-wide import list.
void FillImportsList(const ScriptRecord* record) {
    HWND list = g_state.imports;
    g_state.filling = true;
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    // With a record, its own import names are listed; with null, the program-wide g_importList is
    // listed.
    int count = record ? static_cast<int>(record->importCount) : g_importList.Count();
    for (int i = 0; i < count && i < kMaxImportRows; i++) {
        const char* name = record ? record->imports[i] : g_importList[i].name;
        // Room for the longest g_importList name plus ".py" and the terminator; snprintf cuts a
        // longer record name.
        char localModule[sizeof g_importList[0].name + 4];
        // A bare module file name with no folder in front, unlike FillRunTabImports, which
        // prefixes the script's folder.
        snprintf(localModule, sizeof localModule, "%s.py", name);
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        item.pszText = const_cast<char*>(name);
        // The picture combines the inventory kind (-1 when the lookup finds nothing or is not set)
        // with whether a local .py of that name can be read.
        item.iImage = ImportImage(InventoryKindOf(name), plat::CanReadFile(localModule));
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    g_state.filling = false;
}

// A module chosen in the imports list keeps only the scripts that import it.
void FilterByChosenImport() {
    // Emptied first, so with no selected module the filter stays empty and every script passes.
    g_state.libraryFilter[0] = 0;
    int row = ListView_GetNextItem(g_state.imports, -1, LVNI_SELECTED);
    // Column 0 holds the module name; a longer name is cut to the filter's size.
    if (row >= 0) ListView_GetItemText(g_state.imports, row, 0, g_state.libraryFilter, sizeof g_state.libraryFilter);
    // The chosen record index is dropped because the rows are rebuilt.
    g_state.currentItem = -1;
    FillScriptsList();
}

// One entry per g_folderList item, in table order, each with the folder picture, so a strip row's
// index matches its g_folderList index.
void FillFolderStrip() {
    ListView_DeleteAllItems(g_state.folders);
    for (int i = 0; i < g_folderList.Count(); i++) {
        char name[200];
        // A local copy of at most 199 characters gives pszText a writable buffer.
        snprintf(name, sizeof name, "%.199s", g_folderList[i].name);
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        item.pszText = name;
        item.iImage = kFolderImage;
        SendMessageA(g_state.folders, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
}

// Writes, for example, "12/40" into the page's count label.
void ShowCount(int shown, int total) {
    char text[32];
    snprintf(text, sizeof text, "%d/%d", shown, total);
    SetDlgItemTextA(g_state.page, IDC_SCRIPT_COUNT, text);
}

// With a base folder B, a folder made of B followed by "tools" shows as "tools". The second
// comparison, one character shorter, also matches B without its last character, but such a folder
// is shorter than B and so shows in full, as does any folder outside B.
void ShowOpenFolder(const char* folder) {
    // Shown relative to the base folder when it lies inside it.
    size_t base = strlen(g_baseFolder);
    bool inside = strncmp(folder, g_baseFolder, base) == 0 || strncmp(folder, g_baseFolder, base - 1) == 0;
    SetDlgItemTextA(g_state.page, IDC_FOLDER, inside && strlen(folder) >= base ? folder + base : folder);
}

// The text of a scripts-list cell.
void CellText(const ScriptRecord& record, int column, char* out, size_t cap) {
    switch (column) {
        case kColumnScript: snprintf(out, cap, "%s", record.name); break;
        case kColumnFolder: snprintf(out, cap, "%s", record.folder); break;
        case kColumnDescription:
            snprintf(out, cap, "%s", record.description);
            MakeOneLine(out);  // shown as spaces, not as boxes
            break;
        case kColumnLast: {
            time_t when = static_cast<time_t>(record.modified);
            struct tm local = {};
            // When localtime fails, the zeroed fields print as "1/0/1900 0:0". No field is
            // zero-padded, so five past nine shows as "9:5".
            if (struct tm* t = localtime(&when)) local = *t;
            snprintf(out, cap, "%u/%u/%u %u:%u", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                     local.tm_hour, local.tm_min);
            break;
        }
        // Whole thousands of bytes, rounded down; anything under 2000 bytes, including 0, shows as
        // "1K", and 2500 shows as "2K".
        case kColumnSize: snprintf(out, cap, "%uK", record.size >= 2000 ? record.size / 1000 : 1u); break;
        default: out[0] = 0;
    }
}

// ASCII letters compared without case, as the name and description columns sort.
int CompareTextIgnoringCase(const char* a, const char* b) {
    // Only A to Z are folded, by adding 32; other bytes compare as they are.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    while (*a && lower(static_cast<unsigned char>(*a)) == lower(static_cast<unsigned char>(*b))) a++, b++;
    // The difference at the first mismatch or at the end of a: "abc" against "ABD" gives 'c' - 'd'
    // = -1, and "ab" against "abc" gives 0 - 'c', a negative value.
    return lower(static_cast<unsigned char>(*a)) - lower(static_cast<unsigned char>(*b));
}

// ListView_SortItems passes two rows' lParams, which are their view-table indices. The low byte of
// sort is the column and bit 8 reverses the order, so 0x103 sorts column 3 descending.
int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM sort) noexcept {
    const ScriptRecord& x = g_viewTable[static_cast<int>(a)];
    const ScriptRecord& y = g_viewTable[static_cast<int>(b)];
    int column = static_cast<int>(sort & 0xFF);
    int order;
    switch (column) {
        case kColumnScript: order = CompareTextIgnoringCase(x.name, y.name); break;
        // Folder uses the system's case-insensitive lstrcmpiA instead of the ASCII folding used by
        // the other text columns.
        case kColumnFolder: order = lstrcmpiA(x.folder, y.folder); break;
        case kColumnDescription: order = CompareTextIgnoringCase(x.description, y.description); break;
        // Yields -1, 0 or 1 by comparing rather than subtracting the times, so the result fits in
        // an int.
        case kColumnLast: order = x.modified < y.modified ? -1 : x.modified > y.modified; break;
        // Size, and any column past the known ones, compares by size.
        default: order = x.size < y.size ? -1 : x.size > y.size; break;
    }
    return (sort & 0x100) ? -order : order;
}

// The row's view-table index, or -1.
int RecordOfRow(int row) {
    if (row < 0) return -1;
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageA(g_state.scripts, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return -1;
    return static_cast<int>(item.lParam);
}

// A row without a record leaves currentItem as it was.
void ChooseRow(int row) {
    int record = RecordOfRow(row);
    if (record >= 0) g_state.currentItem = record;
}

// Search decides from the text and g_searchFlags whether the table was rebuilt; when it was not,
// the rows, the count and currentItem stay as they are.
void RunSearch() {
    char text[300] = "";
    GetDlgItemTextA(g_state.page, IDC_SEARCH_TEXT, text, sizeof text);
    SearchOutcome outcome = Search(text, g_searchFlags);
    if (!outcome.listRebuilt) return;
    // The table was rebuilt, so the old index is dropped before the refill, and the count label
    // then takes the text Search produced.
    g_state.currentItem = -1;
    FillScriptsList();
    SetDlgItemTextA(g_state.page, IDC_SCRIPT_COUNT, outcome.countText);
    SetFocus(GetDlgItem(g_state.page, IDC_SEARCH_TEXT));
}

}  // namespace scripts_page

using namespace scripts_page;

// Lists the open folder into the tables first, then creates the views on first use and fills all
// three lists from the tables. The refreshing flag is set only while the search box is emptied, so
// the EN_CHANGE this raises starts no search. The listed folder is stored for OnScriptsPageShown.
void RefreshScriptLists() {
    g_state.page = ScriptsPage();
    g_state.refreshing = true;
    SetDlgItemTextA(g_state.page, IDC_SEARCH_TEXT, "");
    g_state.refreshing = false;
    char folder[kFolderCapacity] = "";
    plat::GetCurrentFolder(folder, sizeof folder);
    ShowOpenFolder(folder);
    // listAll sets the scope of the listing; the returned count is shown as both the shown and the
    // total number.
    int count = ListOpenFolder(g_scriptSearch.listAll);
    if (!g_state.scripts) CreateViews();
    // If view creation failed, the tables are listed but nothing is shown.
    if (!g_state.scripts) return;
    g_state.currentItem = -1;
    // Any earlier import filter is dropped along with the chosen record, so the refill shows every
    // listed record.
    g_state.libraryFilter[0] = 0;
    FillImportsList(nullptr);
    FillFolderStrip();
    FillScriptsList();
    snprintf(g_state.lastRefreshFolder, sizeof g_state.lastRefreshFolder, "%s", folder);
    ShowCount(count, count);
}

// Set elsewhere when the scripts change; OnScriptsPageShown refreshes once and clears it.
bool g_scriptsChanged;

void OnScriptsPageShown() {
    char folder[kFolderCapacity] = "";
    plat::GetCurrentFolder(folder, sizeof folder);
    // The folder is compared exactly as text, so any difference in spelling from the stored folder
    // also triggers a refresh.
    if (strcmp(folder, g_state.lastRefreshFolder) == 0 && !g_scriptsChanged) return;
    g_scriptsChanged = false;
    RefreshScriptLists();
}

// Null until the program sets it, and until then InventoryKindOf gives -1 for every module.
ModuleKindLookup g_moduleKindLookup;

// The imports of the script at path, into a run tab's imports list.
void FillRunTabImports(HWND list, const char* path) {
    // The record lives on the heap and is reset before ScanImports fills its importCount and names
    // from the file at path.
    auto record = std::make_unique<ScriptRecord>();
    *record = {};
    ScanImports(path, record.get());
    const char* slash = strrchr(path, plat::kSep);
    // The folder part keeps its trailing separator, so folder + name + ".py" names a file beside
    // the script; with no separator in path it is empty and the bare name is checked.
    std::string folder(path, slash ? static_cast<size_t>(slash - path + 1) : 0);
    // The run tab's list gets the shared small icons on each fill, as CreateViews gives them to
    // the page's lists.
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(g_smallIcons));
    ListView_DeleteAllItems(list);
    for (uint32_t i = 0; i < record->importCount; i++) {
        const char* name = record->imports[i];
        std::string localModule = folder + name + ".py";
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(name);
        item.iImage = ImportImage(InventoryKindOf(name), plat::CanReadFile(localModule.c_str()));
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
}

// Double-click opens the package; right-click shows the package menu on a name
// and "Open Folder" on empty space.
bool HandleImportsListClick(const NMHDR* header, int openFolderCommand, bool mainList) {
    // Works on the selected row, not on the clicked point; the name comes from column 0 and is
    // empty when nothing is selected.
    HWND list = header->hwndFrom;
    int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    char name[kImportNameWidth + 1] = "";
    if (row >= 0) ListView_GetItemText(list, row, 0, name, sizeof name);
    if (header->code == NM_DBLCLK) {
        // A double-click with nothing selected still counts as handled.
        if (!name[0]) return true;
        if (mainList) LogMessage("DoPackInstall(%s)", name);
        RequestOpenPackage(name);
        return true;
    }
    // Other codes return false, so the caller can go on to handle LVN_ITEMCHANGED.
    if (header->code != NM_RCLICK) return false;
    // With no selection, a one-item menu appears at the cursor; choosing it sends g_mainWindow a
    // WM_COMMAND with openFolderCommand, which the Scripts page passes as IDM_OPEN_FOLDER.
    if (row < 0) {
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, openFolderCommand, "Open Folder");
        POINT at;
        GetCursorPos(&at);
        TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, g_mainWindow, nullptr);
        DestroyMenu(menu);
        return true;
    }
    // The marks of the program-wide list would choose among the package menus;
    // nothing sets them, so every name gets the full package menu.
    RequestPackageMenu(POPUP_PACKAGE, list);
    return true;
}

