#include "catalogue/scripts_page.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "app/app_state.h"
#include "app/gui_state.h"
#include "app/menus.h"
#include "app/open_script.h"
#include "app/tab_table.h"
#include "catalogue/script_scan.h"
#include "exec/log.h"
#include "platform/platform.h"
#include "resources/resource.h"

namespace {

constexpr int kMaxRows = 2000;
constexpr int kFolderImage = 2;
constexpr int kGuiKindImageBase = 10;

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
} g_state;

HWND ScriptsPage() { return g_tabs[kTabScripts].page; }

void RecordPath(const ScriptRecord& record, char* out, size_t cap) {
    snprintf(out, cap, "%s%c%s", record.dir, plat::kSep, record.name);
}

HWND CreateListView(int id, DWORD style) {
    return CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 10,
                           10, ScriptsPage(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance, nullptr);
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
    SendMessageA(g_state.page, WM_SIZE, 0, 0);  // lay the new views out
}

void FillScriptsList() {
    HWND list = g_state.scripts;
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    int count = g_viewTable.Count();
    ListView_SetItemCount(list, count);
    for (int i = 0, rows = 0; i < count && rows < kMaxRows; i++) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = rows++;
        item.pszText = LPSTR_TEXTCALLBACKA;
        item.iImage = kGuiKindImageBase + static_cast<int>(g_viewTable[i].guiKind);
        item.lParam = i;
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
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
        case kColumnDescription: snprintf(out, cap, "%s", record.description); break;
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
    ListView_DeleteAllItems(g_state.imports);  // the imports of scripts arrive with the import scanner
    FillFolderStrip();
    FillScriptsList();
    snprintf(g_state.lastRefreshFolder, sizeof g_state.lastRefreshFolder, "%s", folder);
    ShowCount(count, count);
}

void OnScriptsPageShown() {
    char folder[kFolderCapacity] = "";
    plat::GetCurrentFolder(folder, sizeof folder);
    if (strcmp(folder, g_state.lastRefreshFolder) != 0) RefreshScriptLists();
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
            case NM_CLICK:
                ChooseRow(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
                return true;
            case NM_DBLCLK:
                ChooseRow(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
                PostMessageA(g_mainWindow, WM_COMMAND, MAKEWPARAM(5001, 0), 0);
                return true;
            case NM_RCLICK: {
                int row = ListView_GetNextItem(g_state.scripts, -1, LVNI_SELECTED);
                if (row < 0) {
                    ShowPopupMenu(kMenuEmptyArea);
                    return true;
                }
                ChooseRow(row);
                char folder[kFolderCapacity] = "";
                plat::GetCurrentFolder(folder, sizeof folder);
                bool here = g_state.currentItem >= 0 && strcmp(g_viewTable[g_state.currentItem].dir, folder) == 0;
                ShowPopupMenu(here ? kMenuOpenFolderScript : kMenuOtherFolderScript);
                return true;
            }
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
            ShowPopupMenu(kMenuFolderStrip);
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
    }
    return false;
}

bool HandleScriptCommand(int id) {
    const ScriptRecord* chosen = g_state.currentItem >= 0 ? &g_viewTable[g_state.currentItem] : nullptr;
    char path[kFolderCapacity * 2];
    switch (id) {
        case 5000:  // the scripts list's own notification 1
        case 5002:  // Run
            if (!chosen) return true;
            RecordPath(*chosen, path, sizeof path);
            OpenScript(path, false);
            return true;
        case 5001:  // Edit: every selected row
            for (int row = ListView_GetNextItem(g_state.scripts, -1, LVNI_SELECTED); row >= 0;
                 row = ListView_GetNextItem(g_state.scripts, row, LVNI_SELECTED)) {
                int record = RecordOfRow(row);
                if (record < 0) continue;
                RecordPath(g_viewTable[record], path, sizeof path);
                if (g_settings.editorMode)
                    OpenScript(path, true);
                else
                    plat::OpenWithTextHandler(path);
            }
            return true;
        case 1084:  // Editor(Old)
            if (chosen) {
                RecordPath(*chosen, path, sizeof path);
                plat::OpenWithTextHandler(path);
            }
            return true;
        case 5010: {  // Open Folder: the open folder
            char folder[kFolderCapacity] = "";
            plat::GetCurrentFolder(folder, sizeof folder);
            plat::OpenInShell(folder);
            return true;
        }
        case 5045:  // Open Folder: the chosen script's folder
            if (chosen) plat::OpenInShell(chosen->dir);
            return true;
        case 5044:  // Goto Folder
            if (chosen && plat::SetCurrentFolder(chosen->dir)) RefreshScriptLists();
            return true;
    }
    return false;
}
