// The Scripts page: the scripts list, the folder strip and the imports list
// over the catalogue's tables, with navigation, sorting and the commands on a
// chosen script.
#pragma once

#include <windows.h>

// Rebuilds every view from the open folder (creating the views the first time).
void RefreshScriptLists();
// Refreshes when the open folder moved since the last refresh.
void OnScriptsPageShown();
// Notifications from the page's list views; true when handled.
bool HandleScriptsPageNotify(const NMHDR* header, LRESULT* result);
// The page's own controls (search box and check boxes); true when handled.
bool HandleScriptsPageCommand(int id, int code);
// Commands from the pop-up menus on scripts and folders; true when handled.
bool HandleScriptCommand(int id);
