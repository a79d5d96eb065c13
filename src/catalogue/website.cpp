// The standard headers come before <windows.h> and its min and max macros.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/website.h"

#include <commctrl.h>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/tab_table.h"
#include "catalogue/scripts_page.h"
#include "catalogue/side_files.h"
#include "catalogue/unzip.h"
#include "catalogue/website_rules.h"
#include "base/log.h"
#include "online/login.h"
#include "online/login_reply.h"
#include "online/transfer_wait.h"
#include "platform/platform.h"
#include "resources/resource.h"

namespace {

// The cells of a row that the list uses.
enum Cell { kCellName = 0, kCellSortKey = 1, kCellDescription = 2, kCellForum = 3, kCellVersion = 4 };
constexpr int kWebsiteImage = 11;

struct WebsiteState {
    HWND list;
    char filter[301];
    std::vector<int> shownRows;  // list item i shows reply row shownRows[i]
    bool descending[3];
    char selectedName[150];
    double selectedVersion;
    char selectedForum[500];
} g_web;

const char* CellOf(int row, int cell) {
    int fields = g_reply.fieldCount;
    if (cell >= fields) return "";
    int entry = row * fields + cell;
    return entry < kReplyEntries ? g_reply.entryValues[entry] : "";
}

int RowCount() {
    if (g_reply.fieldCount <= 0) return 0;
    int fit = kReplyEntries / g_reply.fieldCount;
    return g_reply.scriptCount < fit ? g_reply.scriptCount : fit;
}

void CreateWebsiteList(HWND page) {
    g_web.list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                                 0, 0, 10, 10, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_WEB_LIST)),
                                 g_instance, nullptr);
    // Not drawn while it is set up: each column would update its scroll bars.
    SendMessageA(g_web.list, WM_SETREDRAW, FALSE, 0);
    ListView_SetExtendedListViewStyle(g_web.list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                                                      LVS_EX_HEADERDRAGDROP | LVS_EX_SUBITEMIMAGES);
    static const struct {
        const char* header;
        int width;
    } kColumns[] = {{"AppName", 170}, {"Version", 60}, {"Description", 420}, {"Category", 200}};
    for (int c = 0; c < 4; c++) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(kColumns[c].header);
        column.cx = kColumns[c].width;
        column.iSubItem = c;
        ListView_InsertColumn(g_web.list, c, &column);
    }
    ListView_SetImageList(g_web.list, g_smallIcons, LVSIL_SMALL);
    SendMessageA(page, WM_SIZE, 0, 0);  // the page lays the new list out
    SendMessageA(g_web.list, WM_SETREDRAW, TRUE, 0);
}

void FillList() {
    if (RowCount() == 0 && ListView_GetItemCount(g_web.list) == 0) return;  // nothing to change
    SendMessageA(g_web.list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(g_web.list);
    g_web.shownRows.clear();
    for (int row = 0; row < RowCount(); row++) {
        if (!WebsiteRowMatches(CellOf(row, kCellName), g_web.filter)) continue;
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(g_web.shownRows.size());
        item.pszText = LPSTR_TEXTCALLBACKA;
        item.iImage = kWebsiteImage;
        ListView_InsertItem(g_web.list, &item);
        g_web.shownRows.push_back(row);
    }
    SendMessageA(g_web.list, WM_SETREDRAW, TRUE, 0);
}

void SortBy(int column) {
    if (column > 2) return;
    g_web.descending[column] = !g_web.descending[column];
    bool descending = g_web.descending[column];
    auto before = [&](int a, int b) {
        int order = column == 0   ? lstrcmpiA(CellOf(a, kCellName), CellOf(b, kCellName))
                    : column == 1 ? lstrcmpiA(CellOf(a, kCellSortKey), CellOf(b, kCellSortKey))
                                  : 0;
        return descending ? order > 0 : order < 0;
    };
    std::stable_sort(g_web.shownRows.begin(), g_web.shownRows.end(), before);
    InvalidateRect(g_web.list, nullptr, TRUE);
}

// The selection as the pop-up commands and Run take it: name and version from
// the row's texts, the forum address from the first row of that name.
bool TakeSelection(int item) {
    g_web.selectedName[0] = 0;
    if (item < 0 || item >= static_cast<int>(g_web.shownRows.size())) return false;
    int row = g_web.shownRows[item];
    snprintf(g_web.selectedName, sizeof g_web.selectedName, "%s", CellOf(row, kCellName));
    g_web.selectedVersion = atof(CellOf(row, kCellVersion));
    snprintf(g_web.selectedForum, sizeof g_web.selectedForum, "%s", kForumAddress);
    for (int r = 0; r < RowCount() && r < 200; r++) {
        if (strcmp(CellOf(r, kCellName), g_web.selectedName) != 0) continue;
        if (strlen(CellOf(r, kCellForum)) >= 5)
            snprintf(g_web.selectedForum, sizeof g_web.selectedForum, "%s", CellOf(r, kCellForum));
        break;
    }
    return true;
}

void ScriptFolder(const char* name, char* out, size_t cap) {
    char relative[200];
    snprintf(relative, sizeof relative, "Scripts/download/%s", name);
    plat::ComposePath(out, cap, g_baseFolder, relative);
}

// A script name becomes a folder and a file name: it must stay one plain name.
bool IsPlainName(const char* name) {
    return name[0] && name[0] != '.' && !strpbrk(name, "/\\:*?\"<>|") && strlen(name) < 120;
}

bool DownloadWebsiteScript(const char* name) {
    if (!name[0]) return false;
    if (!IsPlainName(name)) {
        LogMessage("\r\nError: the website script name \"%s\" cannot be a folder name", name);
        return false;
    }
    char folder[kFolderCapacity * 2];
    ScriptFolder(name, folder, sizeof folder);
    plat::MakeFolder(folder);
    char address[2000];
    ScriptDownloadAddress(ServiceRoot(), g_settings.userName, g_settings.loginDigest, name, address, sizeof address);
    char archiveName[200];
    snprintf(archiveName, sizeof archiveName, "%s.zip", name);
    char folderWithSep[kFolderCapacity * 2 + 2];
    snprintf(folderWithSep, sizeof folderWithSep, "%s%c", folder, plat::kSep);
    if (!BackgroundTransfer(address, folderWithSep, archiveName)) {
        LogMessage("\r\ndl %s failed", name);
        return false;
    }
    char archive[kFolderCapacity * 3];
    snprintf(archive, sizeof archive, "%s%s", folderWithSep, archiveName);
    return UnpackAndLog(archive, folder);
}

}  // namespace

bool UnpackAndLog(const char* archive, const char* destination) {
    UnpackReport report;
    bool ok = UnpackArchive(archive, destination, &report);
    for (const std::string& refused : report.refused) LogMessage("\r\nUnzip refused %s", refused.c_str());
    if (!ok)
        LogMessage("\r\nError: unzip %s: %s", archive, report.problem.c_str());
    else
        LogMessage("\r\nUnzip %s: %d files into %s", archive, report.filesWritten, destination);
    return ok;
}

bool SetWebsiteFilter(const char* lowerText) {
    if (strcmp(lowerText, g_web.filter) == 0) return false;
    snprintf(g_web.filter, sizeof g_web.filter, "%s", lowerText);
    return true;
}

void RefreshWebsiteList() {
    HWND page = g_tabs[kTabMain].page;
    if (!page) return;
    if (g_reply.welcome[0]) SetDlgItemTextA(page, IDC_WELCOME, g_reply.welcome);
    if (!g_web.list) CreateWebsiteList(page);
    FillList();
}

void FetchAndRunWebsiteScript(const char* name, double offeredVersion) {
    if (!IsPlainName(name)) return;
    char folder[kFolderCapacity * 2], script[kFolderCapacity * 3], versionFile[kFolderCapacity * 3];
    ScriptFolder(name, folder, sizeof folder);
    snprintf(script, sizeof script, "%s%c%s.py", folder, plat::kSep, name);
    VersionFilePath(g_baseFolder, name, versionFile, sizeof versionFile);
    double stored = ReadVersionFile(versionFile);
    if (RunLocalCopy(plat::CanReadFile(script), stored, offeredVersion)) {
        plat::SetCurrentFolder(folder);
        SendMessageA(g_mainWindow, CVM_OPEN_SCRIPT, 0, reinterpret_cast<LPARAM>(script));
        LogMessage("\r\nnewsrun:%s", name);
        return;
    }
    // The version is recorded only for a copy that arrived whole.
    if (!DownloadWebsiteScript(name)) return;
    LogMessage("\r\ndl %s success", name);
    WriteVersionFile(versionFile, offeredVersion);
}

// Run acts on the row selected now: a right-click selected it, and so may the keyboard.
void RunWebsiteScript() {
    int item = g_web.list ? ListView_GetNextItem(g_web.list, -1, LVNI_SELECTED) : -1;
    if (item >= 0) TakeSelection(item);
    FetchAndRunWebsiteScript(g_web.selectedName, g_web.selectedVersion);
}

void GotoWebsiteScriptFolder() {
    char folder[kFolderCapacity * 2];
    ScriptFolder(g_web.selectedName, folder, sizeof folder);
    plat::SetCurrentFolder(folder);
    SendMessageA(g_mainWindow, CVM_SELECT_TAB, TAB_SCRIPTS, 0);
}

void OpenWebsiteForum() { OpenOnDesktop(g_web.selectedForum[0] ? g_web.selectedForum : kForumAddress); }

bool HandleWebsiteListNotify(const NMHDR* header) {
    if (header->idFrom != IDC_WEB_LIST) return false;
    switch (header->code) {
        case LVN_GETDISPINFOA: {
            auto* info = reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(header));
            int item = info->item.iItem;
            if (!(info->item.mask & LVIF_TEXT) || item < 0 || item >= static_cast<int>(g_web.shownRows.size()))
                return true;
            static const int kCellOfColumn[] = {kCellName, kCellVersion, kCellDescription};
            int column = info->item.iSubItem;
            const char* text = column < 3 ? CellOf(g_web.shownRows[item], kCellOfColumn[column]) : "";
            lstrcpynA(info->item.pszText, text, info->item.cchTextMax);
            return true;
        }
        case LVN_COLUMNCLICK:
            SortBy(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
            return true;
        case NM_RCLICK: {
            int item = ListView_GetNextItem(g_web.list, -1, LVNI_SELECTED);
            SendMessageA(g_mainWindow, CVM_SHOW_POPUP, TakeSelection(item) ? POPUP_WEBSITE_ROW : POPUP_WEBSITE_EMPTY, 0);
            return true;
        }
        case NM_DBLCLK: {
            int item = reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem;
            if (TakeSelection(item)) FetchAndRunWebsiteScript(g_web.selectedName, g_web.selectedVersion);
            return true;
        }
    }
    return false;
}
