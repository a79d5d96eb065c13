// The code editor of a script tab: a "ZEDirWindow" host on the run page with
// one Scintilla control from SciLexer.DLL, which is loaded from the program's
// own folder when the first editor opens. User-interface thread only.
#pragma once

#include <windows.h>

// How the editor looks, from the settings.
struct EditorLook {
    const char* font;
    int fontSize;
    int tabWidth;
    int useTabs;
    int lineShrink;  // lines are drawn this many pixels tighter above and below
};

// What the rest of the program hears from its editors.
struct EditorObserver {
    // The text of the editor on page left (modified true) or returned to (false) its last save.
    void (*modifiedChanged)(HWND page, bool modified);
    // The caret moved: "Ln:%d Col:%d Pos:%d" for the status bar.
    void (*caretMoved)(const char* position);
};
void SetEditorObserver(const EditorObserver& observer);

// Creates the editor on a run page, above its output pane, and loads path into
// it. callTipFile is read once, when the first editor opens. Returns the
// editor's index, or -1 when none could be made.
int CreateEditor(HWND page, const char* path, const EditorLook& look, const char* callTipFile);

// Places a page's editor across its width (keeping the height the user gave
// it) and the output pane below it. False when the page has no editor.
bool LayoutEditorPage(HWND page, int pageWidth, int pageHeight);

// Before a page with an editor closes: when its text is modified, asks whether
// to save it. False when the user cancels or the save failed, so the page stays.
bool EditorAllowsClose(HWND page);
