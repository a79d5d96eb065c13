// The settings record and the settings.txt file.
//
// The record is copied byte for byte into the shared block that the companion
// Python package reads, so its layout is a binding format: every field sits at
// the offset asserted below. Ranges named "reserved" belong to values that other
// parts of the program keep in the record.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct SettingsRecord {
    char asklibs[130];
    char askdriver[130];
    char keyRestart[130];
    char keyDebug[130];
    char keyFolder[130];
    char keyEdit[130];
    char userName[150];
    char typedPassword[150];  // as typed in the Login dialog; never written to the file
    char loginDigest[350];
    char pypath[258];
    uint8_t interpreterValues[2140 - 1688];
    int32_t showCpu;
    int32_t hardwareProfile;
    int32_t showWarnings;
    uint32_t programStamp;     // creation stamps sent with the login request
    uint32_t pyLauncherStamp;
    uint8_t reserved2160[8];
    double osMajorVersion;
    char pyversion[120];
    char pipVersion[120];
    uint8_t packageValues[9264 - 2416];
    int32_t loginData;
    uint8_t reserved9268[8];
    int32_t deleteKeyCode;
    int32_t editKeyCode;
    int32_t folderKeyCode;
    int32_t debugKeyCode;
    int32_t restartKeyCode;
    uint8_t reserved9296[4];
    int32_t globalHotkeys;
    uint8_t installerValues[8];
    uint32_t machineNumber;
    uint32_t machineNumberHigh;
    int32_t scriptDebugging;
    int32_t editorMode;
    uint8_t reserved9328[9432 - 9328];
    int32_t winCx;
    int32_t winCy;
    int32_t winX;
    int32_t winY;
    int32_t winCmdShow;
    char editorFont[100];
    int32_t editorFontSize;
    int32_t editorTabWidth;
    int32_t editorUseTabs;
    int32_t editorLineShrink;
};

static_assert(sizeof(SettingsRecord) == 9568, "settings record size");
static_assert(offsetof(SettingsRecord, asklibs) == 0, "");
static_assert(offsetof(SettingsRecord, askdriver) == 130, "");
static_assert(offsetof(SettingsRecord, keyRestart) == 260, "");
static_assert(offsetof(SettingsRecord, keyDebug) == 390, "");
static_assert(offsetof(SettingsRecord, keyFolder) == 520, "");
static_assert(offsetof(SettingsRecord, keyEdit) == 650, "");
static_assert(offsetof(SettingsRecord, userName) == 780, "");
static_assert(offsetof(SettingsRecord, typedPassword) == 930, "");
static_assert(offsetof(SettingsRecord, loginDigest) == 1080, "");
static_assert(offsetof(SettingsRecord, pypath) == 1430, "");
static_assert(offsetof(SettingsRecord, interpreterValues) == 1688, "");
static_assert(offsetof(SettingsRecord, showCpu) == 2140, "");
static_assert(offsetof(SettingsRecord, hardwareProfile) == 2144, "");
static_assert(offsetof(SettingsRecord, showWarnings) == 2148, "");
static_assert(offsetof(SettingsRecord, osMajorVersion) == 2168, "");
static_assert(offsetof(SettingsRecord, pyversion) == 2176, "");
static_assert(offsetof(SettingsRecord, pipVersion) == 2296, "");
static_assert(offsetof(SettingsRecord, packageValues) == 2416, "");
static_assert(offsetof(SettingsRecord, loginData) == 9264, "");
static_assert(offsetof(SettingsRecord, deleteKeyCode) == 9276, "");
static_assert(offsetof(SettingsRecord, editKeyCode) == 9280, "");
static_assert(offsetof(SettingsRecord, folderKeyCode) == 9284, "");
static_assert(offsetof(SettingsRecord, debugKeyCode) == 9288, "");
static_assert(offsetof(SettingsRecord, restartKeyCode) == 9292, "");
static_assert(offsetof(SettingsRecord, globalHotkeys) == 9300, "");
static_assert(offsetof(SettingsRecord, machineNumber) == 9312, "");
static_assert(offsetof(SettingsRecord, machineNumberHigh) == 9316, "");
static_assert(offsetof(SettingsRecord, scriptDebugging) == 9320, "");
static_assert(offsetof(SettingsRecord, editorMode) == 9324, "");
static_assert(offsetof(SettingsRecord, winCx) == 9432, "");
static_assert(offsetof(SettingsRecord, winCy) == 9436, "");
static_assert(offsetof(SettingsRecord, winX) == 9440, "");
static_assert(offsetof(SettingsRecord, winY) == 9444, "");
static_assert(offsetof(SettingsRecord, winCmdShow) == 9448, "");
static_assert(offsetof(SettingsRecord, editorFont) == 9452, "");
static_assert(offsetof(SettingsRecord, editorFontSize) == 9552, "");
static_assert(offsetof(SettingsRecord, editorTabWidth) == 9556, "");
static_assert(offsetof(SettingsRecord, editorUseTabs) == 9560, "");
static_assert(offsetof(SettingsRecord, editorLineShrink) == 9564, "");

// The two search check boxes of the Scripts page live outside the record but
// are kept in settings.txt too.
struct SearchFlags {
    int32_t includeText;  // "Include Text"
    int32_t subfolders;   // "Subfolder"
};

// Converts a key name to its virtual-key code (0 for an unknown or empty name).
using KeyCodeLookup = int (*)(const char* name);

// Number of lines in a complete settings file.
constexpr int kSettingsLines = 24;
// A line is read with this limit; a longer line is split.
constexpr int kSettingsLineLimit = 126;

// The defaults that a load starts from.
void SetSettingsDefaults(SettingsRecord& s);

// Reads the file's lines by position into s and flags, converting key names
// with lookup as they arrive (none: the codes stay 0 until ResolveKeyCodes).
// Returns how many lines were taken, -1 when the file cannot be opened; a load
// is complete when this is kSettingsLines.
int ReadSettingsFile(const char* path, SettingsRecord& s, SearchFlags& flags, KeyCodeLookup lookup);

// Sets the hotkeys' codes from their names.
void ResolveKeyCodes(SettingsRecord& s, KeyCodeLookup lookup);

// Formats the 24 lines into out (NUL-terminated); returns the length, or 0 when
// out is too small.
size_t FormatSettingsFile(const SettingsRecord& s, const SearchFlags& flags, char* out, size_t cap);

// Writes the file through a new file that replaces the old one; false when
// nothing could be written.
bool WriteSettingsFile(const char* path, const SettingsRecord& s, const SearchFlags& flags);
