// The main window: the tab strip with its pages and the status strip.
#pragma once

#include <windows.h>

// Creates and shows the main window (its initialisation sets up every page).
HWND CreateMainWindow();

// Inserts a tab item for tab table record index.
void AddTab(const char* label, int index);
// Shows the page of tab index; indexes outside the table are refused.
bool SelectTab(int index);

// Saves the main window's normal-position rectangle into the settings record.
void SaveWindowPlacement();
