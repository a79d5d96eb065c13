// The Scripts page's folder navigation: the folder strip's choice, the three
// bookmarks and the folder browser.
#include "catalogue/scripts_page_parts.h"

#include <commctrl.h>
#include <stdio.h>

#include "base/gui_state.h"
#include "base/log.h"
#include "catalogue/scripts_page.h"
#include "platform/platform.h"
#include "platform/system_library.h"
#include "resources/resource.h"

namespace scripts_page {

constexpr int kBookmarkCount = 3;
constexpr int kBookmarkWidth = 400;

// folders[j] holds the folder that was open when bookmark j was last left, and stays empty until
// then; active is the bookmark whose folder is open, and its button is the disabled one.
struct Bookmarks {
    char folders[kBookmarkCount][kBookmarkWidth];
    int active;  // 0 at start: the first button starts active and disabled
} g_bookmarks;

void CreateFolderButtons() {
    // The first id is the "Open" button and each later id is labelled by its distance from it (the
    // id one above reads "Tab1"), so the ids must run consecutively.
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

void OpenChosenFolder() {
    char folder[sizeof g_state.selectedFolder];
    snprintf(folder, sizeof folder, "%s", g_state.selectedFolder);
    // A failed change is only logged; the lists are refreshed anyway and show whatever folder is
    // still current.
    if (!plat::SetCurrentFolder(folder)) {
        LogSystemError(plat::LastError());
        LogMessage(" %s ", "ChangeMainDir");
    }
    RefreshScriptLists();
    InvalidateScan();
}

void TakeFolderUnderCursor() {
    int row = ListView_GetNextItem(g_state.folders, -1, LVNI_SELECTED);
    // Without a valid selection, or when the current folder cannot be read, the earlier
    // selectedFolder stays as it was.
    if (row < 0 || row >= g_folderList.Count()) return;
    char current[kFolderCapacity];
    if (!plat::GetCurrentFolder(current, sizeof current)) return;
    // The folder is current folder, separator, row name and a closing separator; for example "/a"
    // and "lib" give "/a/lib/".
    snprintf(g_state.selectedFolder, sizeof g_state.selectedFolder, "%s%c%s%c", current, plat::kSep,
             g_folderList[row].name, plat::kSep);
}

// Bookmark k: the open folder is kept in the active bookmark, and k's folder
// (the Scripts folder when k was never left) is opened.
void GoToBookmark(int k) {
    int j = g_bookmarks.active;
    if (k == j) return;
    // The button being left is enabled again and its slot takes the open folder, so returning to
    // it restores this place.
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
    // The returned wide path is on the process heap, so it is released with HeapFree after
    // converting it to the ANSI code page.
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

int CALLBACK BrowserStarts(HWND browser, UINT message, LPARAM, LPARAM start) noexcept {
    // start is the path string placed in info.lParam; TRUE tells the browser that it is a path and
    // not an item list.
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
    const plat::ShellFunctions& shell = plat::Shell();
    // Each shell function is looked up and may be null; any missing one leaves folder empty, the
    // same as a cancel.
    LPITEMIDLIST item = shell.SHBrowseForFolderA ? shell.SHBrowseForFolderA(&info) : nullptr;
    if (item && shell.SHGetPathFromIDListA && shell.CoTaskMemFree) {
        shell.SHGetPathFromIDListA(item, chosen);
        shell.CoTaskMemFree(item);
        FromBrowserPath(chosen, folder, sizeof folder);
    }
    LogMessage("newfolder %s", folder);
    // An empty folder (cancelled or unresolved) changes nothing, but the lists are still
    // refreshed.
    if (folder[0]) plat::SetCurrentFolder(folder);
    RefreshScriptLists();
}

}  // namespace scripts_page
