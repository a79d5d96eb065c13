#include "base/tab_table.h"

#include "resources/resource.h"

TabRecord g_tabs[kTabRecordCount];
int g_currentTab;
int g_tabCount;

int PageControlId(int tabIndex) { return IDC_PAGE_BASE + tabIndex; }
