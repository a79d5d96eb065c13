// The Settings page: the interpreter and installer buttons, the check boxes,
// the package search with its filter, and the offers of outside tools.
#pragma once

#include <windows.h>

// A command of one of the page's controls; true when handled.
bool HandleSettingsPageCommand(HWND page, int id, int code);
// Enter in the package search box opens the package found.
void AttachPackageSearchKeys(HWND page);
