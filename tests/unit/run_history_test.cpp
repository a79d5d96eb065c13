/*
 * Tests the run history: a text file of name|time|id lines that ParseRunHistory reads newest first
 * into a fixed table, and the calls that append to it, load it, expose the loaded table and put an
 * entry at its front. Parse gives the parser a table one entry longer than its capacity and checks
 * that the entry after the filled ones has an empty name, which marks the table's end.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "exec/run_history.h"
#include "test_folder.h"

namespace {

struct Row {
    std::string name;
    int32_t time;
    int32_t runId;
    bool operator==(const Row& o) const { return name == o.name && time == o.time && runId == o.runId; }
};

std::vector<Row> Parse(const std::string& text, int capacity = kRunHistoryCapacity) {
    std::vector<RunHistoryEntry> table(static_cast<size_t>(capacity) + 1);
    int n = ParseRunHistory(text.data(), text.size(), table.data(), capacity);
    std::vector<Row> rows;
    for (int i = 0; i < n; i++) rows.push_back({table[i].name, table[i].time, table[i].runId});
    EXPECT_EQ(table[n].name[0], 0) << "the table ends after the filled entries";
    return rows;
}

TEST(RunHistory, ReadsNewestFirstAndSkipsLinesWithoutThreeFields) {
    const struct {
        const char* what;
        std::string text;
        std::vector<Row> rows;
    } cases[] = {
        {"written on Windows (CR CR LF), newest first", "a.py|100|7\r\r\nb.py|200|-8\r\r\n",
         {{"b.py", 200, -8}, {"a.py", 100, 7}}},
        {"a line with two fields is skipped", "a.py|100|7\nb.py|200\nc.py|300|9", {{"c.py", 300, 9}, {"a.py", 100, 7}}},
        {"blank lines and empty names are skipped", "\n\n|5|5\nx|1|2\n", {{"x", 1, 2}}},
        {"numbers stop at the first non-digit", "x|12ab|3 4|more\n", {{"x", 12, 3}}},
        {"a negative id reads back as the same 32-bit value", "x|1|-2147483648\ny|1|4294967295\n",
         {{"y", 1, -1}, {"x", 1, INT32_MIN}}},
        {"a long name is cut to the field", std::string(60, 'n') + "|1|2\n", {{std::string(39, 'n'), 1, 2}}},
        {"empty file", "", {}},
    };
    // In the id case, 4294967295 reads back as -1, keeping its low 32 bits. In the name case, a
    // 60-character name is cut to 39 characters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(c.text), c.rows);
    }
}

TEST(RunHistory, KeepsTheNewestWhenTheFileHasMoreLinesThanTheTable) {
    std::string text;
    for (int i = 0; i < 500; i++) text += "s" + std::to_string(i) + ".py|" + std::to_string(i) + "|1\r\n";
    // 500 lines into 400 entries: the newest 400 (s499 down to s100) are kept, and s0 to s99 are
    // dropped.
    std::vector<Row> rows = Parse(text, 400);
    ASSERT_EQ(rows.size(), 400u);
    EXPECT_EQ(rows.front().name, "s499.py");
    EXPECT_EQ(rows.back().name, "s100.py");
}

TEST(RunHistory, EachRunAppendsOneLineThatReadsBackAsWritten) {
    TestFolder folder;
    std::string path = folder.Path("corvane_hist.txt");
    // The existing line uses Windows line ends, and the appended lines must be read along with it.
    WriteBytes(path, "old.py|5|6\r\r\n");
    time_t before = time(nullptr);
    RunHistoryEntry first, second;
    ASSERT_TRUE(AppendRunHistory(path.c_str(), "one.py", &first));
    // The bar in this name is written as '_' so the line still splits into three fields.
    ASSERT_TRUE(AppendRunHistory(path.c_str(), "two|three.py", &second));
    EXPECT_GE(first.time, before);
    EXPECT_LE(first.time, time(nullptr));
    EXPECT_NE(first.runId, second.runId) << "each run gets a fresh id (a clash is 1 in 4 billion)";

    ASSERT_EQ(LoadRunHistory(path.c_str()), 3);
    const RunHistoryEntry* table = TheRunHistory();
    EXPECT_STREQ(table[0].name, "two_three.py") << "a bar in the name would shift the fields";
    EXPECT_EQ(table[0].runId, second.runId);
    EXPECT_STREQ(table[1].name, "one.py");
    EXPECT_EQ(table[1].runId, first.runId);
    EXPECT_EQ(table[1].time, first.time);
    EXPECT_STREQ(table[2].name, "old.py");

    // The entry goes to the front of the loaded table and the rest move down one, so old.py goes
    // from index 2 to 3. The pointer taken earlier shows the change.
    PrependRunHistory(first);
    EXPECT_STREQ(table[0].name, "one.py");
    EXPECT_STREQ(table[3].name, "old.py");
}

TEST(RunHistory, AFileThatCannotBeOpenedIsSkipped) {
    TestFolder folder;
    RunHistoryEntry entry;
    // A missing folder makes the append fail rather than create the folder.
    EXPECT_FALSE(AppendRunHistory(folder.Path("no-folder/corvane_hist.txt").c_str(), "x.py", &entry));
    EXPECT_EQ(LoadRunHistory(folder.Path("missing.txt").c_str()), 0);
    // After a failed load the table reads as empty, with no entries left from the earlier test.
    EXPECT_EQ(TheRunHistory()[0].name[0], 0);
}

}  // namespace
