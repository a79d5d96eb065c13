#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "app/key_names.h"
#include "app/settings_load.h"
#include "base/app_state.h"
#include "base/settings.h"
#include "platform/platform.h"
#include "test_folder.h"

namespace {

constexpr int kF5 = 116, kF9 = 120, kF12 = 123;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        KeyNames().Add("F5", kF5);
        KeyNames().Add("F9", kF9);
        KeyNames().Add("F12", kF12);
        memset(&g_settings, 0, sizeof g_settings);
        g_searchFlags = {};
        snprintf(g_baseFolder, sizeof g_baseFolder, "%s", folder.Root().c_str());
        // A recreated file takes the fallback interpreter; on Linux that may be
        // the python3 on PATH, which these tests keep out of reach.
        hadPath_ = plat::GetEnv("PATH", path_, sizeof path_);
        plat::SetEnv("PATH", "");
    }
    void TearDown() override {
        if (hadPath_) plat::SetEnv("PATH", path_);
    }
    std::string SettingsPath() const { return folder.Path("settings.txt"); }

    TestFolder folder;

private:
    bool hadPath_ = false;
    char path_[32768];
};

// The 24 lines of a file with every value set away from its default.
const char* const kFullFile =
    "username:someone@example.org\n"
    "loginpass:0123456789abcdef0123456789abcdef\n"
    "keyRESTART:F9\n"
    "keyDEBUG:F5\n"
    "keyFOLDER:F12\n"
    "keyEDIT:\n"
    "pypath:C:\\Python311\\python.exe\n"
    "asklibs:1\n"
    "askdriver:2\n"
    "searchtext:1\n"
    "searchsubs:1\n"
    "pydebugging:3\n"
    "wincx:900\n"
    "wincy:700\n"
    "winx:-4\n"
    "winy:12\n"
    "wincmdshow:1\n"
    "editor:1\n"
    "showcpu:1\n"
    "editor_font:Consolas\n"
    "editor_font_sz:12\n"
    "editortabwidth:8\n"
    "editorusetabs:1\n"
    "editorlineshrink:0\n";

// The hotkeys of kFullFile, each on its own code.
void ExpectFullFileKeyCodes() {
    EXPECT_EQ(g_settings.restartKeyCode, kF9);
    EXPECT_EQ(g_settings.debugKeyCode, kF5);
    EXPECT_EQ(g_settings.folderKeyCode, kF12);
    EXPECT_EQ(g_settings.editKeyCode, 0);
    EXPECT_EQ(g_settings.deleteKeyCode, 46);
}

TEST_F(SettingsFile, ReadsEveryLineByPositionAndWritesTheSameBytesBack) {
    WriteBytes(SettingsPath(), kFullFile);
    ASSERT_TRUE(LoadSettings());
    EXPECT_STREQ(g_settings.userName, "someone@example.org");
    EXPECT_STREQ(g_settings.loginDigest, "0123456789abcdef0123456789abcdef");
    EXPECT_STREQ(g_settings.pypath, "C:\\Python311\\python.exe");
    ExpectFullFileKeyCodes();
    EXPECT_EQ(g_searchFlags.includeText, 1);
    EXPECT_EQ(g_searchFlags.subfolders, 1);
    EXPECT_EQ(g_settings.winX, -4);
    EXPECT_EQ(g_settings.winCx, 900);
    EXPECT_STREQ(g_settings.editorFont, "Consolas");
    EXPECT_EQ(g_settings.editorLineShrink, 0);

    WriteBytes(SettingsPath(), "");
    SaveSettings();
    std::string written = ReadBytes(SettingsPath());
#ifdef _WIN32
    std::string expected;
    for (const char* p = kFullFile; *p; p++) expected += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
#else
    std::string expected = kFullFile;
#endif
    EXPECT_EQ(written, expected);
}

TEST_F(SettingsFile, RoundTripsValuesUpToTheLineLimit) {
    SetSettingsDefaults(g_settings);
    // "pypath:" plus the value fills the 126-character line limit exactly.
    std::string longPath(kSettingsLineLimit - strlen("pypath:"), 'p');
    snprintf(g_settings.pypath, sizeof g_settings.pypath, "%s", longPath.c_str());
    snprintf(g_settings.userName, sizeof g_settings.userName, "a:b:c");
    g_settings.editorFontSize = -2147483647 - 1;
    g_settings.winCy = 2147483647;
    SettingsRecord before = g_settings;
    SaveSettings();

    memset(&g_settings, 0, sizeof g_settings);
    ASSERT_TRUE(LoadSettings());
    EXPECT_STREQ(g_settings.pypath, before.pypath);
    EXPECT_STREQ(g_settings.userName, "a:b:c");
    EXPECT_EQ(g_settings.editorFontSize, before.editorFontSize);
    EXPECT_EQ(g_settings.winCy, before.winCy);
}

TEST_F(SettingsFile, AFileOfAnOlderAnsiVersionReadsAsUtf8AndIsLeftAsItWas) {
    std::string file = kFullFile;
    auto replace = [&file](const char* from, const std::string& to) { file.replace(file.find(from), strlen(from), to); };
    replace("someone@example.org", "Jos\xE9 M\xFCller");                   // Windows-1252 bytes
    replace("C:\\Python311\\python.exe", std::string(119, '\x80'));      // as long as a line may be
    replace("Consolas", "Gr\xC3\xBC\xC3\x9F" "e");                         // UTF-8 already
    WriteBytes(SettingsPath(), file);
    ASSERT_TRUE(LoadSettings());
    EXPECT_STREQ(g_settings.userName, "Jos\xC3\xA9 M\xC3\xBCller");
    EXPECT_STREQ(g_settings.editorFont, "Gr\xC3\xBC\xC3\x9F" "e");
    // 119 euro signs take 357 bytes in UTF-8: the field keeps as many whole ones as fit.
    std::string euros;
    for (int i = 0; i < 85; i++) euros += "\xE2\x82\xAC";
    EXPECT_EQ(std::string(g_settings.pypath), euros);
    EXPECT_EQ(ReadBytes(SettingsPath()), file) << "loading changed the file";
}

struct LineCase {
    const char* name;
    int line;              // 0-based line of kFullFile to replace
    const char* replacement;
    bool complete;         // the load still reads all 24 lines
    const char* check;     // which value to look at
    const char* expected;  // its expected text (numbers formatted with %d)
};

std::string ValueOf(const char* which) {
    char text[300];
    if (!strcmp(which, "restart")) snprintf(text, sizeof text, "%s/%d", g_settings.keyRestart, g_settings.restartKeyCode);
    else if (!strcmp(which, "folder")) snprintf(text, sizeof text, "%s/%d", g_settings.keyFolder, g_settings.folderKeyCode);
    else if (!strcmp(which, "pypath")) snprintf(text, sizeof text, "%s", g_settings.pypath);
    else if (!strcmp(which, "wincx")) snprintf(text, sizeof text, "%d", g_settings.winCx);
    else if (!strcmp(which, "username")) snprintf(text, sizeof text, "%s", g_settings.userName);
    else if (!strcmp(which, "font")) snprintf(text, sizeof text, "%s", g_settings.editorFont);
    else snprintf(text, sizeof text, "?");
    return text;
}

TEST_F(SettingsFile, ReadsEachLineByTheRulesOfTheFormat) {
    // A line past the limit is cut right after a CR; the rest reads as a line without a colon.
    static const std::string cutValue(116, 'x'), cutAfterCr = "username:" + cutValue + "\rmore";
    // The font field holds 99 characters: the value is cut right after a CR.
    static const std::string fontValue(98, 'f'), fontCutAfterCr = "editor_font:" + fontValue + "\rtail";
    const LineCase cases[] = {
        {"the key text is ignored", 2, "whatever:F9", true, "restart", "F9/120"},
        {"only the first colon separates", 6, "pypath:D:\\Tools\\Py:3\\python.exe", true, "pypath",
         "D:\\Tools\\Py:3\\python.exe"},
        {"an empty value gives key code 0", 4, "keyFOLDER:", true, "folder", "/0"},
        {"an unknown key name gives code 0", 2, "keyRESTART:NoSuchKey", true, "restart", "NoSuchKey/0"},
        {"a number reads as its leading digits", 12, "wincx:800px", true, "wincx", "800"},
        {"a number without digits reads as 0", 12, "wincx:wide", true, "wincx", "0"},
        {"Windows line ends read the same", 0, "username:crlf\r", true, "username", "crlf"},
        {"a value never ends in CR", 0, cutAfterCr.c_str(), false, "username", cutValue.c_str()},
        {"a value cut by its field never ends in CR", 19, fontCutAfterCr.c_str(), true, "font", fontValue.c_str()},
        {"a line without a colon ends the load", 12, "wincx 800", false, "username", "someone@example.org"},
        {"values after the bad line keep their defaults", 12, "wincx 800", false, "font", "Courier New"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file;
        int line = 0;
        for (const char* p = kFullFile; *p; line++) {
            const char* end = strchr(p, '\n');
            file += line == c.line ? std::string(c.replacement) : std::string(p, end);
            file += '\n';
            p = end + 1;
        }
        WriteBytes(SettingsPath(), file);
        memset(&g_settings, 0, sizeof g_settings);
        EXPECT_EQ(LoadSettings(), c.complete);
        EXPECT_EQ(ValueOf(c.check), c.expected);
    }
}

// Start-up reads the file before the key names are known; the codes come later
// from the names that were read, each to its own hotkey.
TEST_F(SettingsFile, KeyCodesResolvedAfterTheLoadMatchADirectLoad) {
    WriteBytes(SettingsPath(), kFullFile);
    ASSERT_TRUE(LoadSettings(nullptr));
    EXPECT_EQ(g_settings.restartKeyCode, 0);
    EXPECT_EQ(g_settings.debugKeyCode, 0);
    ResolveKeyCodes(g_settings, LookupKeyCode);
    ExpectFullFileKeyCodes();
}

TEST_F(SettingsFile, MissingFileIsRecreatedWithTheDefaults) {
    ASSERT_TRUE(LoadOrRecreateSettings());
    EXPECT_TRUE(g_firstRun);
    std::string written = ReadBytes(SettingsPath());
    const char* expected =
        "username:guest\nloginpass:tarnwise\nkeyRESTART:F5\nkeyDEBUG:F12\nkeyFOLDER:\nkeyEDIT:\npypath:\n"
        "asklibs:0\naskdriver:0\nsearchtext:0\nsearchsubs:0\npydebugging:0\nwincx:0\nwincy:0\nwinx:0\nwiny:0\n"
        "wincmdshow:0\neditor:0\nshowcpu:0\neditor_font:Courier New\neditor_font_sz:10\neditortabwidth:4\n"
        "editorusetabs:0\neditorlineshrink:1\n";
#ifndef _WIN32
    EXPECT_EQ(written, expected);
#else
    EXPECT_EQ(written.size(), strlen(expected) + kSettingsLines);  // CR LF line ends
#endif
    EXPECT_EQ(g_settings.restartKeyCode, kF5);
    EXPECT_EQ(g_settings.debugKeyCode, kF12);
}

TEST_F(SettingsFile, CorruptFileIsRecreatedFromWhatWasRead) {
    WriteBytes(SettingsPath(), "username:kept@example.org\nloginpass:abc\nkeyRESTART:F9\ngarbage\n");
    g_firstRun = false;
    ASSERT_TRUE(LoadOrRecreateSettings());
    EXPECT_TRUE(g_firstRun);
    EXPECT_STREQ(g_settings.userName, "kept@example.org");
    EXPECT_STREQ(g_settings.loginDigest, "abc");
    EXPECT_STREQ(g_settings.keyRestart, "F9");
    EXPECT_STREQ(g_settings.keyDebug, "F12");  // the default of the line that was lost
    // The rewritten file is whole again.
    memset(&g_settings, 0, sizeof g_settings);
    EXPECT_TRUE(LoadSettings());
    EXPECT_STREQ(g_settings.userName, "kept@example.org");
}

TEST_F(SettingsFile, OverlongLineIsCutAndTheFileRecreated) {
    // A value past the line limit splits the line; the rest has no colon, so the
    // file is recreated with the value cut at the limit.
    std::string file = kFullFile;
    std::string longPath(200, 'x');
    file.replace(file.find("C:\\Python311\\python.exe"), strlen("C:\\Python311\\python.exe"), longPath);
    WriteBytes(SettingsPath(), file);
    ASSERT_TRUE(LoadOrRecreateSettings());
    EXPECT_EQ(strlen(g_settings.pypath), kSettingsLineLimit - strlen("pypath:"));
    EXPECT_STREQ(g_settings.userName, "someone@example.org");
}

}  // namespace
