// The "Script Name" dialog: a new script from a template, or (retitled
// "New Folder") a new folder, in the open folder.
#pragma once

#include <windows.h>

// Returns 1 when a script was made (the Scripts page is refreshed and the new
// file opened as text), 2 on Cancel.
INT_PTR ShowNewScriptDialog(HWND owner);
// Returns 1 after OK (a folder of the typed name is made in the open folder;
// a failure is not reported) and the page is refreshed, 2 on Cancel.
INT_PTR ShowNewFolderDialog(HWND owner);
