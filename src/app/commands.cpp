// Commands from the main window and the pages. The command tables arrive with
// the parts of the program that carry them out; until then a command does nothing.
#include "app/pages.h"

INT_PTR HandleMainCommand(HWND, int, int, HWND) { return FALSE; }

INT_PTR HandlePageCommand(HWND, int, int, HWND) { return FALSE; }
