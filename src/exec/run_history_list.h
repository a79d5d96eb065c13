// The run history list on the System page (IDC_HISTORY_LIST): the newest runs,
// each marked " Running" or " Stopped" while a run tab still has that run.
#pragma once

#include <windows.h>

// Loads the history file and makes the list on the System page.
void CreateRunHistoryList(HWND page);

// Records a run that a tab started: appends its line to the history file, gives
// the run's slot the run id, and shows the run at the top of the list.
void RecordTabRun(int tabIndex, int slot);

// Redraws the list, so its Running and Stopped marks are current.
void RefreshRunHistoryMarks();

// WM_NOTIFY from the list; true when it was the list's.
bool HandleRunHistoryNotify(const NMHDR* header, LRESULT* result);
