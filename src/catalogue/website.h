// The web service's script list on the Main page. Not built yet: each entry
// point logs that.
#pragma once

#include <windows.h>

// Stores the Main page's filter text; true when it changed.
bool SetWebsiteFilter(const char* lowerText);
void RefreshWebsiteList();
void RunWebsiteScript();
void GotoWebsiteScriptFolder();
void OpenWebsiteForum();
bool HandleWebsiteListNotify(const NMHDR* header);
