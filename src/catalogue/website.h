// The web service's script list on the Main page, and the downloads behind it.
#pragma once

#include <windows.h>

// Stores the Main page's filter text; true when it changed.
bool SetWebsiteFilter(const char* lowerText);
// Shows the welcome text and fills the list from the login reply.
void RefreshWebsiteList();
// The list's pop-up commands.
void RunWebsiteScript();
void GotoWebsiteScriptFolder();
void OpenWebsiteForum();
bool HandleWebsiteListNotify(const NMHDR* header);

// Runs the local copy of a website script, or downloads it when the service
// offers a greater version than the one stored beside it.
void FetchAndRunWebsiteScript(const char* name, double offeredVersion);
// Unpacks archive into destination and logs what happened: refused entries and
// any damage. True when every safe entry was written.
bool UnpackAndLog(const char* archive, const char* destination);
