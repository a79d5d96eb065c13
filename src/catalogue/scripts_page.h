// The Scripts page: the scripts list, the folder strip and the imports list
// over the catalogue's tables, with navigation, sorting and the commands on a
// chosen script.
#pragma once

#include <windows.h>

// Rebuilds every view from the open folder (creating the views the first time).
void RefreshScriptLists();
// Refreshes when the open folder moved since the last refresh, or when the
// scripts changed (g_scriptsChanged, set by imports).
void OnScriptsPageShown();
extern bool g_scriptsChanged;
// Notifications from the page's list views; true when handled.
bool HandleScriptsPageNotify(const NMHDR* header, LRESULT* result);
// The page's own controls (search box and check boxes); true when handled.
bool HandleScriptsPageCommand(int id, int code);
// The kind of the installed module of that name (the package inventory's), -1
// when there is none; set by the program at start-up, so the imports lists show
// which modules are installed.
using ModuleKindLookup = int (*)(const char* module);
extern ModuleKindLookup g_moduleKindLookup;

// A run tab's imports list: the modules the script at path imports.
void FillRunTabImports(HWND list, const char* path);
// Double-click and right-click in an imports list (the Scripts page's or a run
// tab's); true when handled.
bool HandleImportsListClick(const NMHDR* header, int openFolderCommand, bool mainList);
// Commands from the pop-up menus on scripts and folders; true when handled.
bool HandleScriptCommand(int id);
