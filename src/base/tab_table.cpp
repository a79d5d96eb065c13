/*
 * Looks up and removes tab records in one fixed array; lookups scan only script tabs from
 * kFixedTabCount up, where a null page marks a free record.
 */
#include "base/tab_table.h"

#include <string.h>

TabTable g_tabs;

int TabTable::FindBySlot(int slot) const {
    for (int i = kFixedTabCount; i < kTabRecordCount; i++)
        if (records_[i].page && records_[i].slotId == slot) return i;
    return -1;
}

int TabTable::FindByPage(HWND page) const {
    for (int i = kFixedTabCount; i < kTabRecordCount; i++)
        if (page && records_[i].page == page) return i;
    return -1;
}

int TabTable::FindByPath(const char* path) const {
    for (int i = kFixedTabCount; i < kTabRecordCount; i++)
        if (records_[i].page && strcmp(records_[i].scriptPath, path) == 0) return i;
    return -1;
}

int TabTable::FindByCloseButton(HWND button) const {
    for (int i = kFixedTabCount; i < kTabRecordCount; i++)
        if (records_[i].page && button && records_[i].closeButton == button) return i;
    return -1;
}

int TabTable::FirstFree() const {
    for (int i = kFixedTabCount; i < kTabRecordCount; i++)
        if (!records_[i].page) return i;
    return -1;
}

void TabTable::Remove(int index) {
    if (!IsScriptIndex(index)) return;
    // Later records move down one place, so each script tab index above the removed one drops by
    // one.
    memmove(&records_[index], &records_[index + 1], sizeof(TabRecord) * (kTabRecordCount - 1 - index));
    // The last record is emptied, not left duplicated.
    records_[kTabRecordCount - 1] = TabRecord();
}

void TabTable::Clear() {
    for (TabRecord& record : records_) record = TabRecord();
    current = count = 0;
}

int PageControlId(int tabIndex) { return IDC_PAGE_BASE + tabIndex; }
