/*
 * Defines the process-wide settings, folders and counters, and builds the settings file path from
 * the base folder for saving.
 */
#include "base/app_state.h"

#include <stdio.h>
#include <stdlib.h>

#include "base/log.h"
#include "platform/platform.h"

SettingsRecord g_settings;
SearchFlags g_searchFlags;
char g_baseFolder[kFolderCapacity];
char g_scriptsFolder[kFolderCapacity];
char g_settingsFolder[kFolderCapacity];
char g_libsFolder[kFolderCapacity];
int g_processorCount;
bool g_firstRun;
const char* const kForumAddress = "https://corvane.example/forum";
std::atomic<int32_t> g_running{0};

void SettingsFilePath(char* out, size_t cap) { plat::ComposePath(out, cap, g_baseFolder, "settings.txt"); }

void SaveSettings() {
    char path[kPathCapacity];
    SettingsFilePath(path, sizeof path);
    WriteSettingsFile(path, g_settings, g_searchFlags);
}

int ReadProcessorCount() {
    char text[32];
    // For example, a NUMBER_OF_PROCESSORS of "0" or "abc" makes atoi return 0, so the machine's
    // own count is used.
    int count = plat::GetEnv("NUMBER_OF_PROCESSORS", text, sizeof text) ? atoi(text) : 0;
    return count > 0 ? count : plat::ProcessorCount();
}
