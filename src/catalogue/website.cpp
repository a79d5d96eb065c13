#include "catalogue/website.h"

#include <stdio.h>
#include <string.h>

#include "base/log.h"

static char g_websiteFilter[301];

bool SetWebsiteFilter(const char* lowerText) {
    if (strcmp(lowerText, g_websiteFilter) == 0) return false;
    snprintf(g_websiteFilter, sizeof g_websiteFilter, "%s", lowerText);
    return true;
}

void RefreshWebsiteList() { LogMessage("\r\nThe website's script list is not built yet"); }
void RunWebsiteScript() { LogMessage("\r\nRunning a website script is not built yet"); }
void GotoWebsiteScriptFolder() { LogMessage("\r\nWebsite script folders are not built yet"); }
void OpenWebsiteForum() { LogMessage("\r\nWebsite forums are not built yet"); }
bool HandleWebsiteListNotify(const NMHDR*) { return false; }
