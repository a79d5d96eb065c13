// The main window: the tab strip with its pages and the status strip.
#pragma once

#include <windows.h>

// Creates and shows the main window (its initialisation sets up every page).
HWND CreateMainWindow();

// Inserts a tab item for tab table record index.
void AddTab(const char* label, int index);
// Shows the page of tab index; indexes outside the table are refused.
bool SelectTab(int index);

// Removes a script tab and its page; the tab on show stays on show, or the
// Scripts page when it was the one removed.
void RemoveTab(int index);
// Ends a script tab's run and removes the tab.
void CloseScriptTab(int index);
// Asks about every editor with unsaved changes; false when the user cancelled.
bool EditorsAllowClose();
// Closes every script tab, the last first, once the editors allow it.
void CloseAllScriptTabs();

// Saves the main window's normal-position rectangle into the settings record.
void SaveWindowPlacement();
