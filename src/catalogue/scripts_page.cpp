#include "catalogue/scripts_page.h"

#include <commctrl.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <memory>
#include <string>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "catalogue/import_scan.h"
#include "catalogue/new_script_dialog.h"
#include "catalogue/script_scan.h"
#include "catalogue/side_files.h"
#include "platform/platform.h"
#include "resources/resource.h"

namespace {

constexpr int kMaxRows = 2000;
constexpr int kMaxImportRows = 100;
constexpr int kFolderImage = 2;
constexpr int kGuiKindImageBase = 10;
constexpr DWORD kSecondClickMs = 4400;  // a second click on a Description cell within this edits it
constexpr int kEditorMouseSlack = 20;    // moving the mouse further up or down hides the editor
constexpr int kEditorTextLimit = 500;
constexpr int kBookmarkCount = 3;
constexpr int kBookmarkWidth = 400;
constexpr int kLibraryFilterWidth = 251;

enum Column { kColumnScript, kColumnFolder, kColumnDescription, kColumnLast, kColumnSize, kColumnCount };

struct PageState {
    HWND page;
    HWND scripts;
    HWND folders;
    HWND imports;
    int sortDescending[kColumnCount];
    int currentItem = -1;  // view-table index of the row last clicked or chosen
    char selectedFolder[kFolderCapacity * 2];
    char lastRefreshFolder[kFolderCapacity];
    bool refreshing;  // the search box is emptied by the refresh itself
    bool filling;     // selection changes while a list is refilled are not the user's
    char libraryFilter[kLibraryFilterWidth];  // only scripts importing this module are listed
} g_state;

// The in-place description editor and the click that may open it.
struct DescriptionEditing {
    HWND editor;
    int row = -1, column = -1;  // the cell of the last click
    DWORD clickTime;
    int record = -1;  // view-table index of the record being edited
    int openedAtY;    // the mouse's screen y when the editor opened
} g_editing;

struct Bookmarks {
    char folders[kBookmarkCount][kBookmarkWidth];
    int active;  // 0 at start: the first button starts active and disabled
} g_bookmarks;

HWND ScriptsPage() { return g_tabs[kTabScripts].page; }

int RecordOfRow(int row);
void ChooseRow(int row);
void OpenDescriptionEditor(int row);

void RecordPath(const ScriptRecord& record, char* out, size_t cap) {
    snprintf(out, cap, "%s%c%s", record.dir, plat::kSep, record.name);
}

HWND CreateListView(int id, DWORD style) {
    return CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | style, 0, 0, 10,
                           10, ScriptsPage(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance, nullptr);
}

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

LRESULT CALLBACK DescriptionEditorProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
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
LRESULT CALLBACK ScriptsListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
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

void CreateFolderButtons() {
    for (int id = IDC_BROWSE_FOLDER; id <= IDC_BOOKMARK_LAST; id++) {
        char label[16] = "Open";
        if (id != IDC_BROWSE_FOLDER) snprintf(label, sizeof label, "Tab%d", id - IDC_BROWSE_FOLDER);
        HWND button = CreateWindowExA(0, "BUTTON", label, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                                      44, 22, g_state.page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                      g_instance, nullptr);
        SendMessageA(button, WM_SETFONT, SendMessageA(g_state.page, WM_GETFONT, 0, 0), FALSE);
    }
    EnableWindow(GetDlgItem(g_state.page, IDC_BOOKMARK_FIRST + g_bookmarks.active), FALSE);
}

void CreateViews() {
    g_state.page = ScriptsPage();
    g_state.scripts = CreateListView(IDC_SCRIPT_LIST, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS);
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

void FillScriptsList() {
    HWND list = g_state.scripts;
    HideDescriptionEditor();
    g_state.filling = true;
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    int count = g_viewTable.Count();
    ListView_SetItemCount(list, count);
    for (int i = 0, rows = 0; i < count && rows < kMaxRows; i++) {
        if (!PassesLibraryFilter(g_viewTable[i], g_state.libraryFilter)) continue;
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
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
    int count = record ? static_cast<int>(record->importCount) : g_importList.Count();
    for (int i = 0; i < count && i < kMaxImportRows; i++) {
        const char* name = record ? record->imports[i] : g_importList[i].name;
        char localModule[sizeof g_importList[0].name + 4];
        snprintf(localModule, sizeof localModule, "%s.py", name);
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        item.pszText = const_cast<char*>(name);
        item.iImage = ImportImage(InventoryKindOf(name), plat::CanReadFile(localModule));
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    g_state.filling = false;
}

// A module chosen in the imports list keeps only the scripts that import it.
void FilterByChosenImport() {
    g_state.libraryFilter[0] = 0;
    int row = ListView_GetNextItem(g_state.imports, -1, LVNI_SELECTED);
    if (row >= 0) ListView_GetItemText(g_state.imports, row, 0, g_state.libraryFilter, sizeof g_state.libraryFilter);
    g_state.currentItem = -1;
    FillScriptsList();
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

void FillFolderStrip() {
    ListView_DeleteAllItems(g_state.folders);
    for (int i = 0; i < g_folderList.Count(); i++) {
        char name[200];
        snprintf(name, sizeof name, "%.199s", g_folderList[i].name);
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        item.pszText = name;
        item.iImage = kFolderImage;
        SendMessageA(g_state.folders, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
}

void ShowCount(int shown, int total) {
    char text[32];
    snprintf(text, sizeof text, "%d/%d", shown, total);
    SetDlgItemTextA(g_state.page, IDC_SCRIPT_COUNT, text);
}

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
            if (struct tm* t = localtime(&when)) local = *t;
            snprintf(out, cap, "%u/%u/%u %u:%u", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                     local.tm_hour, local.tm_min);
            break;
        }
        case kColumnSize: snprintf(out, cap, "%uK", record.size >= 2000 ? record.size / 1000 : 1u); break;
        default: out[0] = 0;
    }
}

// ASCII letters compared without case, as the name and description columns sort.
int CompareTextIgnoringCase(const char* a, const char* b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    while (*a && lower(static_cast<unsigned char>(*a)) == lower(static_cast<unsigned char>(*b))) a++, b++;
    return lower(static_cast<unsigned char>(*a)) - lower(static_cast<unsigned char>(*b));
}

int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM sort) {
    const ScriptRecord& x = g_viewTable[static_cast<int>(a)];
    const ScriptRecord& y = g_viewTable[static_cast<int>(b)];
    int column = static_cast<int>(sort & 0xFF);
    int order;
    switch (column) {
        case kColumnScript: order = CompareTextIgnoringCase(x.name, y.name); break;
        case kColumnFolder: order = lstrcmpiA(x.folder, y.folder); break;
        case kColumnDescription: order = CompareTextIgnoringCase(x.description, y.description); break;
        case kColumnLast: order = x.modified < y.modified ? -1 : x.modified > y.modified; break;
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

void ChooseRow(int row) {
    int record = RecordOfRow(row);
    if (record >= 0) g_state.currentItem = record;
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

void OpenChosenFolder() {
    char folder[sizeof g_state.selectedFolder];
    snprintf(folder, sizeof folder, "%s", g_state.selectedFolder);
    if (!plat::SetCurrentFolder(folder)) {
        LogSystemError(plat::LastError());
        LogMessage(" %s ", "ChangeMainDir");
    }
    RefreshScriptLists();
    InvalidateScan();
}

void TakeFolderUnderCursor() {
    int row = ListView_GetNextItem(g_state.folders, -1, LVNI_SELECTED);
    if (row < 0 || row >= g_folderList.Count()) return;
    char current[kFolderCapacity];
    if (!plat::GetCurrentFolder(current, sizeof current)) return;
    snprintf(g_state.selectedFolder, sizeof g_state.selectedFolder, "%s%c%s%c", current, plat::kSep,
             g_folderList[row].name, plat::kSep);
}

// Answers of the questions, as the log shows them: 1 OK, 2 Cancel.
int AskToDelete(const char* format, const char* name) {
    char question[kFolderCapacity * 3];
    snprintf(question, sizeof question, format, name);
    return MessageBoxA(g_mainWindow, question, "Confirm Delete", MB_OKCANCEL | MB_ICONQUESTION);
}

void DeleteScript(const ScriptRecord& script) {
    char path[kFolderCapacity * 2];
    RecordPath(script, path, sizeof path);
    if (strlen(path) < 3) return;
    int answer = AskToDelete("Are you sure you want to delete %s", script.name);
    LogMessage("deleting %s %d", path, answer);
    if (answer == IDOK && !plat::DeleteFileAt(path)) LogSystemError(plat::LastError());
    RefreshScriptLists();
}

void DeleteChosenFolder() {
    char path[sizeof g_state.selectedFolder];
    snprintf(path, sizeof path, "%s", g_state.selectedFolder);
    size_t length = strlen(path);
    if (length < 4) return;
    // The question names the folder, without the separator the path ends in.
    char name[sizeof path];
    snprintf(name, sizeof name, "%.*s", static_cast<int>(length - 1), path);
    const char* last = strrchr(name, plat::kSep);
    int answer = AskToDelete("Directory must be empty. Are you sure you want to delete %s", last ? last + 1 : name);
    LogMessage("deleting %s %d", path, answer);
    if (answer != IDOK) return;
    if (!plat::RemoveEmptyFolder(path)) {
        LogSystemError(plat::LastError());
        return;
    }
    RefreshScriptLists();
}

// Bookmark k: the open folder is kept in the active bookmark, and k's folder
// (the Scripts folder when k was never left) is opened.
void GoToBookmark(int k) {
    int j = g_bookmarks.active;
    if (k == j) return;
    EnableWindow(GetDlgItem(g_state.page, IDC_BOOKMARK_FIRST + j), TRUE);
    plat::GetCurrentFolder(g_bookmarks.folders[j], sizeof g_bookmarks.folders[j]);
    const char* target = g_bookmarks.folders[k][0] ? g_bookmarks.folders[k] : g_scriptsFolder;
    if (!plat::SetCurrentFolder(target)) {
        LogSystemError(plat::LastError());
        LogMessage(" %s ", "ChangeMainDir");
    }
    g_bookmarks.active = k;
    EnableWindow(GetDlgItem(g_state.page, IDC_BOOKMARK_FIRST + k), FALSE);
    RefreshScriptLists();
}

// The browser speaks the host's Win32 paths; under Winelib the program's own
// folders are POSIX paths, so they are translated on the way in and out.
bool ToBrowserPath(const char* folder, char* out, size_t cap) {
#ifdef __WINE__
    WCHAR* dos = wine_get_dos_file_name(folder);
    if (!dos) return false;
    bool ok = WideCharToMultiByte(CP_ACP, 0, dos, -1, out, static_cast<int>(cap), nullptr, nullptr) > 0;
    HeapFree(GetProcessHeap(), 0, dos);
    return ok;
#else
    snprintf(out, cap, "%s", folder);
    return true;
#endif
}

bool FromBrowserPath(const char* chosen, char* out, size_t cap) {
#ifdef __WINE__
    WCHAR wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, chosen, -1, wide, MAX_PATH)) return false;
    char* unixPath = wine_get_unix_file_name(wide);
    if (!unixPath) return false;
    snprintf(out, cap, "%s", unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);
    return true;
#else
    snprintf(out, cap, "%s", chosen);
    return true;
#endif
}

int CALLBACK BrowserStarts(HWND browser, UINT message, LPARAM, LPARAM start) {
    if (message == BFFM_INITIALIZED) SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, start);
    return 0;
}

void BrowseForFolder() {
    char current[kFolderCapacity] = "", start[MAX_PATH] = "";
    plat::GetCurrentFolder(current, sizeof current);
    ToBrowserPath(current, start, sizeof start);
    BROWSEINFOA info = {};
    info.hwndOwner = g_mainWindow;
    info.lpszTitle = "Browse for folder...";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = BrowserStarts;
    info.lParam = reinterpret_cast<LPARAM>(start);
    char chosen[MAX_PATH] = "", folder[kFolderCapacity] = "";
    if (LPITEMIDLIST item = SHBrowseForFolderA(&info)) {
        SHGetPathFromIDListA(item, chosen);
        CoTaskMemFree(item);
        FromBrowserPath(chosen, folder, sizeof folder);
    }
    LogMessage("newfolder %s", folder);
    if (folder[0]) plat::SetCurrentFolder(folder);
    RefreshScriptLists();
}

void RunSearch() {
    char text[300] = "";
    GetDlgItemTextA(g_state.page, IDC_SEARCH_TEXT, text, sizeof text);
    SearchOutcome outcome = Search(text, g_searchFlags);
    if (!outcome.listRebuilt) return;
    g_state.currentItem = -1;
    FillScriptsList();
    SetDlgItemTextA(g_state.page, IDC_SCRIPT_COUNT, outcome.countText);
    SetFocus(GetDlgItem(g_state.page, IDC_SEARCH_TEXT));
}

}  // namespace

void RefreshScriptLists() {
    g_state.page = ScriptsPage();
    g_state.refreshing = true;
    SetDlgItemTextA(g_state.page, IDC_SEARCH_TEXT, "");
    g_state.refreshing = false;
    char folder[kFolderCapacity] = "";
    plat::GetCurrentFolder(folder, sizeof folder);
    ShowOpenFolder(folder);
    int count = ListOpenFolder(g_scriptSearch.listAll);
    if (!g_state.scripts) CreateViews();
    if (!g_state.scripts) return;
    g_state.currentItem = -1;
    g_state.libraryFilter[0] = 0;
    FillImportsList(nullptr);
    FillFolderStrip();
    FillScriptsList();
    snprintf(g_state.lastRefreshFolder, sizeof g_state.lastRefreshFolder, "%s", folder);
    ShowCount(count, count);
}

bool g_scriptsChanged;

void OnScriptsPageShown() {
    char folder[kFolderCapacity] = "";
    plat::GetCurrentFolder(folder, sizeof folder);
    if (strcmp(folder, g_state.lastRefreshFolder) == 0 && !g_scriptsChanged) return;
    g_scriptsChanged = false;
    RefreshScriptLists();
}

bool HandleScriptsPageNotify(const NMHDR* header, LRESULT* result) {
    if (header->idFrom == IDC_SCRIPT_LIST) {
        switch (header->code) {
            case LVN_GETDISPINFOA: {
                auto* info = reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(header));
                int record = static_cast<int>(info->item.lParam);
                if ((info->item.mask & LVIF_TEXT) && record >= 0 && record < g_viewTable.Count())
                    CellText(g_viewTable[record], info->item.iSubItem, info->item.pszText, info->item.cchTextMax);
                return true;
            }
            case LVN_COLUMNCLICK: {
                int column = reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem;
                if (column < 0 || column >= kColumnCount) return true;
                g_state.sortDescending[column] ^= 1;  // the first click sorts descending
                ListView_SortItems(g_state.scripts, CompareRows, column | (g_state.sortDescending[column] << 8));
                return true;
            }
            case LVN_BEGINLABELEDITA:
                *result = TRUE;  // descriptions have their own editor
                return true;
            case NM_CLICK: {
                auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
                OnScriptsListClick(click->iItem, click->iSubItem);
                return true;
            }
            case LVN_ITEMCHANGED: {
                auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
                if (g_state.filling || !(change->uChanged & LVIF_STATE)) return true;
                bool selected = change->uNewState & LVIS_SELECTED, was = change->uOldState & LVIS_SELECTED;
                if (selected == was) return true;
                int record = selected ? static_cast<int>(change->lParam) : -1;
                FillImportsList(record >= 0 && record < g_viewTable.Count() ? &g_viewTable[record] : nullptr);
                return true;
            }
            case NM_DBLCLK:
                ChooseRow(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
                PostMessageA(g_mainWindow, WM_COMMAND, MAKEWPARAM(IDM_EDIT_SCRIPT, 0), 0);
                return true;
            case NM_RCLICK: {
                int row = ListView_GetNextItem(g_state.scripts, -1, LVNI_SELECTED);
                if (row < 0) {
                    RequestPopupMenu(POPUP_EMPTY_AREA);
                    return true;
                }
                ChooseRow(row);
                char folder[kFolderCapacity] = "";
                plat::GetCurrentFolder(folder, sizeof folder);
                bool here = g_state.currentItem >= 0 && strcmp(g_viewTable[g_state.currentItem].dir, folder) == 0;
                RequestPopupMenu(here ? POPUP_OPEN_FOLDER_SCRIPT : POPUP_OTHER_FOLDER_SCRIPT);
                return true;
            }
        }
        return false;
    }
    if (header->idFrom == IDC_IMPORTS_LIST) {
        if (HandleImportsListClick(header, IDM_OPEN_FOLDER, true)) return true;
        if (header->code == LVN_ITEMCHANGED) {
            auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
            bool selectionChanged = (change->uChanged & LVIF_STATE) &&
                                    ((change->uNewState ^ change->uOldState) & LVIS_SELECTED);
            if (!g_state.filling && selectionChanged) FilterByChosenImport();
            return true;
        }
        return false;
    }
    if (header->idFrom == IDC_FOLDER_STRIP) {
        if (header->code == NM_DBLCLK) {
            TakeFolderUnderCursor();
            if (g_state.selectedFolder[0]) OpenChosenFolder();
            return true;
        }
        if (header->code == NM_RCLICK) {
            TakeFolderUnderCursor();
            RequestPopupMenu(POPUP_FOLDER_STRIP);
            return true;
        }
    }
    return false;
}

bool HandleScriptsPageCommand(int id, int code) {
    switch (id) {
        case IDC_SEARCH_TEXT:
            if (code == EN_CHANGE && !g_state.refreshing) RunSearch();
            return true;
        case IDC_SEARCH_BUTTON:
            if (code != BN_CLICKED) return false;
            ForceNextSearch();
            RunSearch();
            return true;
        case IDC_INCLUDE_TEXT:
        case IDC_SUBFOLDER: {
            if (code != BN_CLICKED) return false;
            int checked = IsDlgButtonChecked(g_state.page, id) == BST_CHECKED;
            (id == IDC_INCLUDE_TEXT ? g_searchFlags.includeText : g_searchFlags.subfolders) = checked;
            ForceNextSearch();
            SaveSettings();
            RunSearch();
            return true;
        }
        case IDC_ALL:
            if (code != BN_CLICKED) return false;
            g_scriptSearch.listAll = IsDlgButtonChecked(g_state.page, IDC_ALL) == BST_CHECKED;
            SaveSettings();
            RefreshScriptLists();
            return true;
        case IDC_REFRESH:
            if (code != BN_CLICKED) return false;
            RefreshScriptLists();
            return true;
        case IDC_NEW_SCRIPT:
            if (code != BN_CLICKED) return false;
            ShowNewScriptDialog(g_state.page);
            return true;
        case IDC_BROWSE_FOLDER:
            if (code != BN_CLICKED) return false;
            BrowseForFolder();
            return true;
        case IDC_BOOKMARK_FIRST:
        case IDC_BOOKMARK_FIRST + 1:
        case IDC_BOOKMARK_LAST:
            if (code != BN_CLICKED) return false;
            GoToBookmark(id - IDC_BOOKMARK_FIRST);
            return true;
    }
    return false;
}

bool HandleScriptCommand(int id) {
    const ScriptRecord* chosen = g_state.currentItem >= 0 ? &g_viewTable[g_state.currentItem] : nullptr;
    char path[kFolderCapacity * 2];
    switch (id) {
        case IDC_SCRIPT_LIST:  // the scripts list's own notification 1
        case IDM_RUN_SCRIPT:  // Run
            if (!chosen) return true;
            RecordPath(*chosen, path, sizeof path);
            RequestOpenScript(path, false);
            return true;
        case IDM_EDIT_SCRIPT:  // Edit: every selected row
            for (int row = ListView_GetNextItem(g_state.scripts, -1, LVNI_SELECTED); row >= 0;
                 row = ListView_GetNextItem(g_state.scripts, row, LVNI_SELECTED)) {
                int record = RecordOfRow(row);
                if (record < 0) continue;
                RecordPath(g_viewTable[record], path, sizeof path);
                if (g_settings.editorMode)
                    RequestOpenScript(path, true);
                else
                    plat::OpenWithTextHandler(path);
            }
            return true;
        case IDM_EDITOR_OLD:  // Editor(Old)
            if (chosen) {
                RecordPath(*chosen, path, sizeof path);
                plat::OpenWithTextHandler(path);
            }
            return true;
        case IDM_OPEN_FOLDER: {  // Open Folder: the open folder
            char folder[kFolderCapacity] = "";
            plat::GetCurrentFolder(folder, sizeof folder);
            plat::OpenInShell(folder);
            return true;
        }
        case IDM_OPEN_SCRIPT_FOLDER:  // Open Folder: the chosen script's folder
            if (chosen) plat::OpenInShell(chosen->dir);
            return true;
        case IDM_GOTO_FOLDER:  // Goto Folder
            if (chosen && plat::SetCurrentFolder(chosen->dir)) RefreshScriptLists();
            return true;
        case IDC_NEW_SCRIPT:  // "New Script" in the menus
            ShowNewScriptDialog(g_state.page);
            return true;
        case IDM_NEW_FOLDER:  // New Folder
            ShowNewFolderDialog(g_state.page);
            return true;
        case IDM_DELETE_FOLDER:  // Delete, in the folder strip
            DeleteChosenFolder();
            return true;
        case IDC_DELETE_SCRIPT:
            if (chosen) DeleteScript(*chosen);
            return true;
    }
    return false;
}

ModuleKindLookup g_moduleKindLookup;

// The imports of the script at path, into a run tab's imports list.
void FillRunTabImports(HWND list, const char* path) {
    auto record = std::make_unique<ScriptRecord>();
    *record = {};
    ScanImports(path, record.get());
    const char* slash = strrchr(path, plat::kSep);
    std::string folder(path, slash ? static_cast<size_t>(slash - path + 1) : 0);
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
    HWND list = header->hwndFrom;
    int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    char name[kImportNameWidth + 1] = "";
    if (row >= 0) ListView_GetItemText(list, row, 0, name, sizeof name);
    if (header->code == NM_DBLCLK) {
        if (!name[0]) return true;
        if (mainList) LogMessage("DoPackInstall(%s)", name);
        RequestOpenPackage(name);
        return true;
    }
    if (header->code != NM_RCLICK) return false;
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
