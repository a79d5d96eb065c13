// The Scripts page in parts: the lists and their cells (scripts_list.cpp), the
// description editor (description_editor.cpp), folder navigation
// (folder_navigation.cpp) and the dispatch of the page's notifications and
// commands (scripts_page.cpp). The parts share the page's state and what each
// offers the others through this header; nothing else includes it.
#pragma once

#include <windows.h>

#include "base/app_state.h"
#include "catalogue/script_scan.h"

namespace scripts_page {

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
};
extern PageState g_state;

HWND ScriptsPage();
// The full path of a record's script.
void RecordPath(const ScriptRecord& record, char* out, size_t cap);

// --- the lists and their cells (scripts_list.cpp) ---
// Makes the three lists, the description editor and the folder buttons.
void CreateViews();
void FillScriptsList();
// The imports of the record, or with none the program-wide import list.
void FillImportsList(const ScriptRecord* record);
// A module chosen in the imports list keeps only the scripts that import it.
void FilterByChosenImport();
// The text of a scripts-list cell.
void CellText(const ScriptRecord& record, int column, char* out, size_t cap);
// Sorts the scripts list by column (low byte), descending with 0x100 set.
int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM sort) noexcept;
// The row's view-table index, or -1.
int RecordOfRow(int row);
// Makes the row's record the chosen one.
void ChooseRow(int row);
// Runs the search box's search and shows its result.
void RunSearch();

// --- the description editor (description_editor.cpp) ---
void CreateDescriptionEditor();
void HideDescriptionEditor();
// A click on a scripts-list cell: the second on a Description cell edits it.
void OnScriptsListClick(int row, int column);

// --- folder navigation (folder_navigation.cpp) ---
void CreateFolderButtons();
// Opens the folder chosen in the folder strip.
void OpenChosenFolder();
// The folder strip's selected folder becomes the chosen one.
void TakeFolderUnderCursor();
void GoToBookmark(int k);
void BrowseForFolder();

}  // namespace scripts_page
