// Process-wide values established at start-up and read across the program.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "base/settings.h"

constexpr int kFolderCapacity = 300;
// Paths of files in the base folder's own folders (settings.txt,
// settings/shellcommands.txt, ...): every such path is built in a buffer this size.
constexpr int kPathCapacity = kFolderCapacity + 64;
// The longest base folder the program starts in: its folders (the longest is
// Scripts/download/) then fit kFolderCapacity and their files kPathCapacity.
constexpr int kBaseFolderLimit = kFolderCapacity - 20;

extern SettingsRecord g_settings;
extern SearchFlags g_searchFlags;

extern char g_baseFolder[kFolderCapacity];      // the start folder, ending with a separator
extern char g_scriptsFolder[kFolderCapacity];   // base + "Scripts/"
extern char g_settingsFolder[kFolderCapacity];  // base + "settings/"
extern char g_libsFolder[kFolderCapacity];      // base + "Scripts/libs/"
extern int g_processorCount;
extern bool g_firstRun;                         // the first settings load failed
extern const char* const kForumAddress;

// 1 while the message loop runs; reader threads stop when it drops to 0.
extern std::atomic<int32_t> g_running;

// The path of settings.txt in the base folder.
void SettingsFilePath(char* out, size_t cap);
// Writes settings.txt from the current values.
void SaveSettings();
// Reads NUMBER_OF_PROCESSORS, falling back to the machine's count when it is
// absent or not a positive number.
int ReadProcessorCount();
