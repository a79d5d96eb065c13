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

// The owner of the tab records, for the user-interface thread only: the page
// procedures, the timer and the commands read and change it there. Reader and
// capture threads never touch it; they hand their output to that thread (see
// exec/run_output.h), which finds the tab by slot when the output arrives.
class TabTable {
public:
    TabRecord& operator[](int index) { return records_[index]; }
    const TabRecord& operator[](int index) const { return records_[index]; }

    // Whether index names a script tab's record (open or free).
    static bool IsScriptIndex(int index) { return index >= kFixedTabCount && index < kTabRecordCount; }

    // The open script tab with that run slot, page, script path or close
    // button; -1 when there is none.
    int FindBySlot(int slot) const;
    int FindByPage(HWND page) const;
    int FindByPath(const char* path) const;
    int FindByCloseButton(HWND button) const;
    // The first free script record, or -1 when all are taken.
    int FirstFree() const;

    // Calls visit(index, record) for every open script tab, in order.
    template <typename Visit>
    void ForEachScriptTab(Visit visit) {
        for (int i = kFixedTabCount; i < kTabRecordCount; i++)
            if (records_[i].page) visit(i, records_[i]);
    }

    // Drops the record at index; the records after it move down by one, so
    // script tabs stay contiguous.
    void Remove(int index);
    // Empties every record (start-up).
    void Clear();

    int current = 0;  // the tab on show
    int count = 0;    // tab items in the tab strip

private:
    TabRecord records_[kTabRecordCount] = {};
};

extern TabTable g_tabs;

// A page's own control id, so that test tools can find page N of the main window.
int PageControlId(int tabIndex);
