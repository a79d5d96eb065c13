// The Search (Ctrl+F) and Search and Replace (Ctrl+H) dialog of an editor.
#pragma once

#include <windows.h>

// Asks for a text to find (and with replace, its replacement), lists every
// line that holds it in outputPane, and with replace replaces its occurrences
// within the selection, or the whole text when nothing is selected.
void ShowSearchDialog(HWND owner, HWND scintilla, HWND outputPane, bool replace);
