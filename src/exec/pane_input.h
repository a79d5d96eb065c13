// Keyboard input on a script page: lines typed into the output pane go to the
// script's standard input; Enter in the Args box restarts the script.
#pragma once

#include <windows.h>

void AttachScriptPageInput(HWND page);
