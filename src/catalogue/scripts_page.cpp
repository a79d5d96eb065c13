// The Scripts page's dispatch: its lists' notifications, its own controls, the
// commands of the menus on scripts and folders, and the questions before a
// delete. The lists, the description editor and folder navigation are parts of
// their own (scripts_page_parts.h).
#include "catalogue/scripts_page.h"
#include "catalogue/scripts_page_parts.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "catalogue/new_script_dialog.h"
#include "platform/platform.h"
#include "resources/resource.h"

using namespace scripts_page;

namespace {

// Answers of the questions, as the log shows them: 1 OK, 2 Cancel.
int AskToDelete(const char* format, const char* name) {
    // Three folder capacities leave room for the format text around a name; snprintf cuts anything
    // longer.
    char question[kFolderCapacity * 3];
    snprintf(question, sizeof question, format, name);
    return MessageBoxA(g_mainWindow, question, "Confirm Delete", MB_OKCANCEL | MB_ICONQUESTION);
}

// A path under 3 characters is dropped without a question. The lists are refreshed after every
// answer, including Cancel and a failed delete.
void DeleteScript(const ScriptRecord& script) {
    char path[kFolderCapacity * 2];
    RecordPath(script, path, sizeof path);
    if (strlen(path) < 3) return;
    int answer = AskToDelete("Are you sure you want to delete %s", script.name);
    LogMessage("deleting %s %d", path, answer);
    // Only OK deletes; a failed delete logs the system error, and the refresh below still runs.
    if (answer == IDOK && !plat::DeleteFileAt(path)) LogSystemError(plat::LastError());
    RefreshScriptLists();
}

// Works on the folder the strip last chose, whose path ends in a separator; a path under 4
// characters is ignored.
void DeleteChosenFolder() {
    char path[sizeof g_state.selectedFolder];
    snprintf(path, sizeof path, "%s", g_state.selectedFolder);
    size_t length = strlen(path);
    if (length < 4) return;
    // The question names the folder, without the separator the path ends in.
    char name[sizeof path];
    // Drops the final separator so strrchr finds the folder's own name: a path of root, separator,
    // "lib", separator asks about "lib".
    snprintf(name, sizeof name, "%.*s", static_cast<int>(length - 1), path);
    const char* last = strrchr(name, plat::kSep);
    int answer = AskToDelete("Directory must be empty. Are you sure you want to delete %s", last ? last + 1 : name);
    LogMessage("deleting %s %d", path, answer);
    // Cancel, and a failed removal below, return without refreshing, unlike DeleteScript.
    if (answer != IDOK) return;
    if (!plat::RemoveEmptyFolder(path)) {
        LogSystemError(plat::LastError());
        return;
    }
    RefreshScriptLists();
}

}  // namespace

// Routes by the sending control's idFrom. Only LVN_BEGINLABELEDITA writes result; other codes only
// report whether they were handled, and codes a list does not handle return false.
bool HandleScriptsPageNotify(const NMHDR* header, LRESULT* result) {
    if (header->idFrom == IDC_SCRIPT_LIST) {
        switch (header->code) {
            case LVN_GETDISPINFOA: {
                auto* info = reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(header));
                int record = static_cast<int>(info->item.lParam);
                // The stored index is checked against the table's current count before CellText
                // reads the record.
                if ((info->item.mask & LVIF_TEXT) && record >= 0 && record < g_viewTable.Count())
                    CellText(g_viewTable[record], info->item.iSubItem, info->item.pszText, info->item.cchTextMax);
                return true;
            }
            case LVN_COLUMNCLICK: {
                int column = reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem;
                if (column < 0 || column >= kColumnCount) return true;
                // Each column keeps its own flag, which each click flips, and the sort value packs
                // it as column | flag << 8 for CompareRows: a second click on column 2 sends 2,
                // which sorts ascending.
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
                // Changes raised while the lists are being filled, and changes that are not state
                // changes, are skipped.
                if (g_state.filling || !(change->uChanged & LVIF_STATE)) return true;
                bool selected = change->uNewState & LVIS_SELECTED, was = change->uOldState & LVIS_SELECTED;
                // Only a change of the selected bit counts; a focus change alone leaves the
                // imports list as it is.
                if (selected == was) return true;
                // Deselecting shows the program-wide imports, and so does an index outside the
                // table.
                int record = selected ? static_cast<int>(change->lParam) : -1;
                FillImportsList(record >= 0 && record < g_viewTable.Count() ? &g_viewTable[record] : nullptr);
                return true;
            }
            case NM_DBLCLK:
                // The double-clicked row becomes currentItem, and IDM_EDIT_SCRIPT is posted so it
                // runs after this notification returns; that command opens every selected row.
                ChooseRow(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
                PostMessageA(g_mainWindow, WM_COMMAND, MAKEWPARAM(IDM_EDIT_SCRIPT, 0), 0);
                return true;
            case NM_RCLICK: {
                // Uses the first selected row, not the clicked point; with no selection the
                // empty-area menu shows.
                int row = ListView_GetNextItem(g_state.scripts, -1, LVNI_SELECTED);
                if (row < 0) {
                    RequestPopupMenu(POPUP_EMPTY_AREA);
                    return true;
                }
                ChooseRow(row);
                char folder[kFolderCapacity] = "";
                plat::GetCurrentFolder(folder, sizeof folder);
                // The menu depends on whether the chosen script lies in the open folder, judged by
                // an exact text comparison of its dir.
                bool here = g_state.currentItem >= 0 && strcmp(g_viewTable[g_state.currentItem].dir, folder) == 0;
                RequestPopupMenu(here ? POPUP_OPEN_FOLDER_SCRIPT : POPUP_OTHER_FOLDER_SCRIPT);
                return true;
            }
        }
        return false;
    }
    if (header->idFrom == IDC_IMPORTS_LIST) {
        // Double-clicks and right-clicks go to the shared handler first; only codes it declines
        // reach the selection check.
        if (HandleImportsListClick(header, IDM_OPEN_FOLDER, true)) return true;
        if (header->code == LVN_ITEMCHANGED) {
            auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
            // True when the selected bit differs between the old and new state.
            bool selectionChanged = (change->uChanged & LVIF_STATE) &&
                                    ((change->uNewState ^ change->uOldState) & LVIS_SELECTED);
            // After a deselect no row is selected, so FilterByChosenImport clears the filter and
            // every script shows.
            if (!g_state.filling && selectionChanged) FilterByChosenImport();
            return true;
        }
        return false;
    }
    if (header->idFrom == IDC_FOLDER_STRIP) {
        if (header->code == NM_DBLCLK) {
            // OpenChosenFolder runs only when TakeFolderUnderCursor leaves a folder in
            // selectedFolder.
            TakeFolderUnderCursor();
            if (g_state.selectedFolder[0]) OpenChosenFolder();
            return true;
        }
        if (header->code == NM_RCLICK) {
            // The right-click also takes the folder under the cursor, which the strip menu's
            // Delete then acts on through DeleteChosenFolder.
            TakeFolderUnderCursor();
            RequestPopupMenu(POPUP_FOLDER_STRIP);
            return true;
        }
    }
    return false;
}

// Returns true for the search box whatever the code; the buttons return false for any code other
// than BN_CLICKED.
bool HandleScriptsPageCommand(int id, int code) {
    switch (id) {
        case IDC_SEARCH_TEXT:
            // RefreshScriptLists sets refreshing while it empties the box, so that change runs no
            // search.
            if (code == EN_CHANGE && !g_state.refreshing) RunSearch();
            return true;
        case IDC_SEARCH_BUTTON:
            if (code != BN_CLICKED) return false;
            // The button and the check boxes call ForceNextSearch before RunSearch; typing in the
            // box does not.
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
            // The scope changes the folder listing itself, so this refreshes every list instead of
            // searching.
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
            // The bookmark index is the offset from IDC_BOOKMARK_FIRST, 0 for the first button.
            GoToBookmark(id - IDC_BOOKMARK_FIRST);
            return true;
    }
    return false;
}

// Commands act on currentItem, the record chosen last, except Edit, which walks the list's
// selection. Commands that need a chosen record do nothing without one but still return true.
bool HandleScriptCommand(int id) {
    const ScriptRecord* chosen = g_state.currentItem >= 0 ? &g_viewTable[g_state.currentItem] : nullptr;
    char path[kFolderCapacity * 2];
    switch (id) {
        // This id arriving as a command is treated like Run.
        case IDC_SCRIPT_LIST:  // the scripts list's own notification 1
        case IDM_RUN_SCRIPT:  // Run
            if (!chosen) return true;
            RecordPath(*chosen, path, sizeof path);
            // false opens the script to run; Edit below passes true when editorMode is set.
            RequestOpenScript(path, false);
            return true;
        case IDM_EDIT_SCRIPT:  // Edit: every selected row
            // Walks every selected row in order and skips rows without a record.
            for (int row = ListView_GetNextItem(g_state.scripts, -1, LVNI_SELECTED); row >= 0;
                 row = ListView_GetNextItem(g_state.scripts, row, LVNI_SELECTED)) {
                int record = RecordOfRow(row);
                if (record < 0) continue;
                RecordPath(g_viewTable[record], path, sizeof path);
                if (g_settings.editorMode)
                    RequestOpenScript(path, true);
                else
                    OpenAsText(path);
            }
            return true;
        case IDM_EDITOR_OLD:  // Editor(Old)
            if (chosen) {
                RecordPath(*chosen, path, sizeof path);
                OpenAsText(path);
            }
            return true;
        case IDM_OPEN_FOLDER: {  // Open Folder: the open folder
            char folder[kFolderCapacity] = "";
            plat::GetCurrentFolder(folder, sizeof folder);
            OpenOnDesktop(folder);
            return true;
        }
        case IDM_OPEN_SCRIPT_FOLDER:  // Open Folder: the chosen script's folder
            if (chosen) OpenOnDesktop(chosen->dir);
            return true;
        case IDM_GOTO_FOLDER:  // Goto Folder
            // Refreshes only when the current folder could be changed to the script's folder.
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
    // Unknown ids return false so other handlers can take them.
    return false;
}
