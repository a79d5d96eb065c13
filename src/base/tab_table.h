// The tab table: one record per tab of the main window's tab strip. Records 0
// to 4 are the fixed pages; script tabs follow and are kept contiguous. The
// indexes are named in resources/resource.h, where the tests read them too.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "resources/resource.h"

constexpr int kTabRecordCount = TAB_RECORD_COUNT;
constexpr int kFixedTabCount = TAB_FIRST_SCRIPT;
enum FixedTab {
    kTabMain = TAB_MAIN,
    kTabScripts = TAB_SCRIPTS,
    kTabNothing = TAB_NOTHING,
    kTabSettings = TAB_SETTINGS,
    kTabSystem = TAB_SYSTEM
};

struct TabRecord {
    HWND page;             // the page dialog; null for a free record
    uint32_t tabIndex;     // the record's own index
    int32_t slotId;        // the run slot that runs this tab's script
    char scriptPath[556];
    char label[52];        // the script's file name
    int32_t debugState;    // 1: the debug button reads "Stop Debug"
    int32_t editorSlot;
    int32_t editorHeight;  // 0 while the tab has no editor
    RECT itemRect;         // the tab's rectangle in the tab strip
    HWND closeButton;      // the "x" on a script tab
    int32_t closeHover;
    int32_t unsaved;       // the tab's editor holds unsaved changes
    uint32_t paneLength;   // the output pane's length after the last append or clear
};

extern TabRecord g_tabs[kTabRecordCount];
extern int g_currentTab;
extern int g_tabCount;

// A page's own control id, so that test tools can find page N of the main window.
int PageControlId(int tabIndex);
