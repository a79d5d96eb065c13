/*
 * Tests ShellHistory, a list of lines typed into a pane together with a cursor into that list.
 * LoadShellHistory reads a file of lines with any of the line ends shown, creates the file when it
 * is missing, and leaves the cursor just past the last entry. StepShellHistory moves the cursor
 * for up and down and returns the line to show, and RecordShellLine appends a typed line under the
 * duplicate rule. SaveShellHistory writes entries that read back unchanged. On POSIX hosts the
 * files made are checked to be mode 0600 and not to be created through a link.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "catalogue/shell_history.h"
#include "platform/platform.h"
#include "test_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct HistoryCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> entries;
};

TEST(ShellHistory, ReadsEveryLineEndingTheSame) {
    // The 4000-character line comes back as a 3999-character entry and a one-character entry. A
    // line holding a byte that is not valid UTF-8 is converted to UTF-8, while a valid line is
    // kept as is. After "dir\n", the "\r\r\n" alone is one empty entry.
    const HistoryCase cases[] = {
        {"written by the program: CR CR LF", "dir\r\r\ncls\r\r\n", {"dir", "cls"}},
        {"CR LF", "dir\r\ncls\r\n", {"dir", "cls"}},
        {"LF, last line unterminated", "dir\ncls", {"dir", "cls"}},
        {"empty lines are empty entries", "dir\n\r\r\ncls\n", {"dir", "", "cls"}},
        {"empty file", "", {}},
        {"a long line is read in pieces", std::string(4000, 'a') + "\n", {std::string(3999, 'a'), "a"}},
        {"a line an older version wrote in the ANSI code page reads as UTF-8",
         "caf\xE9" "\r\n" "na\xC3\xAFve\r\n", {"caf\xC3\xA9", "na\xC3\xAFve"}},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        std::string path = folder.Path("shellcommands.txt");
        WriteBytes(path, c.bytes);
        ShellHistory history;
        // The cursor starts at a stray value, so the test shows that loading sets it to the entry
        // count rather than leaving it alone.
        history.cursor = 77;
        EXPECT_TRUE(LoadShellHistory(history, path.c_str()));
        EXPECT_EQ(history.entries, c.entries);
        EXPECT_EQ(history.cursor, c.entries.size());
    }
}

TEST(ShellHistory, MissingFileIsCreatedEmpty) {
    TestFolder folder;
    std::string path = folder.Path("shellcommands.txt");
    ShellHistory history;
    EXPECT_TRUE(LoadShellHistory(history, path.c_str()));
    EXPECT_TRUE(history.entries.empty());
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    fclose(f);
}

#ifndef _WIN32
// What the user typed, and the settings with the login digest, are the user's
// alone from the start: the history made at load, saved, and the settings file.
TEST(ShellHistory, TheHistoryAndTheSettingsStartPrivate) {
    // A mask of 022 would leave files at 0644, so the 0600 checked below has to come from the code
    // that makes each file; the settings file is written from an all-zero record.
    mode_t oldMask = umask(022);
    TestFolder folder;
    std::string history = folder.Path("shellcommands.txt"), saved = folder.Path("saved.txt"),
                settings = folder.Path("settings.txt");
    ShellHistory loaded;
    EXPECT_TRUE(LoadShellHistory(loaded, history.c_str()));
    loaded.entries = {"export TOKEN=secret"};
    EXPECT_TRUE(SaveShellHistory(loaded, saved.c_str()));
    SettingsRecord record = {};
    EXPECT_TRUE(WriteSettingsFile(settings.c_str(), record, SearchFlags()));
    umask(oldMask);
    for (const std::string& path : {history, saved, settings}) {
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }
}

// A link planted at the history's name is not followed when the empty file is made.
TEST(ShellHistory, MakingTheFileDoesNotFollowALink) {
    TestFolder folder;
    std::string path = folder.Path("shellcommands.txt"), victim = folder.Path("victim");
    // The link points to a name that does not exist yet, so making the empty file through it would
    // bring victim into being.
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    ShellHistory history;
    EXPECT_TRUE(LoadShellHistory(history, path.c_str()));
    EXPECT_FALSE(plat::CanReadFile(victim.c_str()));
}
#endif

TEST(ShellHistory, UncreatableFileLeavesTheHistoryEmpty) {
    TestFolder folder;
    // The parent folder is never made, so the file cannot be created; loading still returns true
    // and drops the stale entry.
    std::string path = folder.Path("no-such-folder/shellcommands.txt");
    ShellHistory history;
    history.entries = {"stale"};
    EXPECT_TRUE(LoadShellHistory(history, path.c_str()));
    EXPECT_TRUE(history.entries.empty());
}

// What the user does in a pane, and what the history then holds.
struct KeyCase {
    const char* what;
    std::vector<std::string> before;
    std::vector<std::string> keys;  // "up", "down", or a line sent with Enter
    std::vector<std::string> shown;  // the input line after each up/down
    std::vector<std::string> after;
};

TEST(ShellHistory, UpDownAndEnterFollowTheDuplicateRule) {
    const KeyCase cases[] = {
        {"dir, cls, dir are three entries", {}, {"dir", "cls", "dir"}, {}, {"dir", "cls", "dir"}},
        {"the same line twice is stored once", {}, {"dir", "dir"}, {}, {"dir"}},
        {"up and down walk the entries; past the newest is empty", {"a", "b", "c"},
         {"up", "up", "up", "up", "down", "down", "down", "down"}, {"c", "b", "a", "a", "b", "c", "", ""},
         {"a", "b", "c"}},
        {"up on an empty history shows and keeps one empty entry", {}, {"up"}, {""}, {""}},
        {"a line equal to the entry before the cursor is not stored again", {"a", "b"}, {"up", "a"}, {"b"},
         {"a", "b"}},
        {"after walking back, a new line goes to the end", {"a", "b"}, {"up", "up", "c"}, {"b", "a"},
         {"a", "b", "c"}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShellHistory history;
        history.entries = c.before;
        // Each case starts with the cursor past the newest entry, where a load leaves it.
        history.cursor = c.before.size();
        std::vector<std::string> shown;
        for (const std::string& key : c.keys) {
            if (key == "up" || key == "down") {
                // Up moves the cursor back and stops at the first entry; down moves forward and
                // shows an empty line once it is past the newest entry. On an empty history, up
                // adds one empty entry.
                shown.push_back(StepShellHistory(history, key == "up"));
            } else {
                // When a line is stored, the cursor goes back past the newest entry. A line is
                // compared only with the entry just before the cursor. After one up over {a, b}
                // that entry is a, so typing a stores nothing, while dir, cls, dir stores all
                // three.
                if (RecordShellLine(history, key)) {
                    EXPECT_EQ(history.cursor, history.entries.size());
                }
            }
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(history.entries, c.after);
    }
}

TEST(ShellHistory, WhatIsSavedReadsBackTheSame) {
    TestFolder folder;
    std::string path = folder.Path("shellcommands.txt");
    ShellHistory history;
    // An empty entry, a pipe character and a 3999-character line, the longest that loads as one
    // entry, all read back unchanged, and the cursor ends at 4.
    history.entries = {"dir", "", "echo a|b", std::string(3999, 'w')};
    ASSERT_TRUE(SaveShellHistory(history, path.c_str()));
    ShellHistory read;
    LoadShellHistory(read, path.c_str());
    EXPECT_EQ(read.entries, history.entries);
    EXPECT_EQ(read.cursor, 4u);
}

}  // namespace
