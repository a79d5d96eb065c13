#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/shell_history.h"
#include "test_folder.h"

namespace {

struct HistoryCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> entries;
};

TEST(ShellHistory, ReadsEveryLineEndingTheSame) {
    const HistoryCase cases[] = {
        {"written by the program: CR CR LF", "dir\r\r\ncls\r\r\n", {"dir", "cls"}},
        {"CR LF", "dir\r\ncls\r\n", {"dir", "cls"}},
        {"LF, last line unterminated", "dir\ncls", {"dir", "cls"}},
        {"empty lines are entries; a bare line end stays one character", "dir\n\ncls\n", {"dir", "\n", "cls"}},
        {"empty file", "", {}},
        {"a long line is read in pieces", std::string(4000, 'a') + "\n", {std::string(3999, 'a'), "a"}},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        std::string path = folder.Path("shellcommands.txt");
        WriteBytes(path, c.bytes);
        ShellHistory history;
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

TEST(ShellHistory, UncreatableFileLeavesTheHistoryEmpty) {
    TestFolder folder;
    std::string path = folder.Path("no-such-folder/shellcommands.txt");
    ShellHistory history;
    history.entries = {"stale"};
    EXPECT_TRUE(LoadShellHistory(history, path.c_str()));
    EXPECT_TRUE(history.entries.empty());
}

}  // namespace
