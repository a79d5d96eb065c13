// The updater: "CheckUpdates" on the Settings page.
#pragma once

#include <windows.h>

// Downloads CorvaneUpdater.exe from the web service into the base folder,
// replacing the old one only with a complete download, starts it elevated and
// ends the program. A failed download starts nothing and the program keeps
// running. On hosts without Windows programs, says that updates are not
// available here (on button, when given).
void CheckForUpdates(HWND button);
