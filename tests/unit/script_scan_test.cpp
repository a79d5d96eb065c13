/*
 * Tests the script catalogue: which names count as scripts, the fixed record tables, listing the
 * open folder, reading a script's description and GUI marker, scanning a folder tree within
 * limits, and filtering and searching that scan. Most tests build a tree of files below a
 * TestFolder, make it the process's current folder, call the catalogue, and then inspect the
 * shared tables g_viewTable, g_scanTable and g_folderList and the log lines caught by a sink. The
 * CatalogueTest fixture drops the scan and search memory and the captured log before each test,
 * and returns to the starting folder after it, because the catalogue keeps that state between
 * calls and lists and scans from the current folder.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/log.h"
#include "catalogue/script_scan.h"
#include "platform/platform.h"
#include "test_folder.h"

#ifdef _WIN32
#include <windows.h>
#include <sys/utime.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#endif

namespace {

// --- fixture helpers ---------------------------------------------------------

// Makes the folder at a "/"-separated path below the test folder, and the
// folders on the way.
std::string MakeTreeFolder(const TestFolder& folder, const std::string& relative) {
    // Creates each prefix that ends before a '/', so "a/b/c" makes "a" and then "a/b", and the
    // lines below make "a/b/c" itself; MakeFolder's results are not checked here.
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
        plat::MakeFolder(folder.Path(relative.substr(0, slash).c_str()).c_str());
    std::string path = folder.Path(relative.c_str());
    plat::MakeFolder(path.c_str());
    return path;
}

// Writes content to a file at a "/"-separated path below the test folder, first making the folders
// before the last '/'; a bare name such as "a.py" goes straight into the root. Returns the full
// path, which tests pass on to SetModified, Hide or the catalogue.
std::string WriteTreeFile(const TestFolder& folder, const std::string& relative, const std::string& content) {
    size_t slash = relative.rfind('/');
    if (slash != std::string::npos) MakeTreeFolder(folder, relative.substr(0, slash));
    std::string path = folder.Path(relative.c_str());
    WriteBytes(path, content);
    return path;
}

// Sets both the access and the modification time to seconds. The ASSERT is fatal only to this
// helper: on failure it returns from SetModified, and the calling test goes on, marked failed.
void SetModified(const std::string& path, int64_t seconds) {
#ifdef _WIN32
    _utimbuf times = {static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    ASSERT_EQ(_utime(path.c_str(), &times), 0) << path;
#else
    utimbuf times = {static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
#endif
}

// Hidden entries: by attribute on Windows, by a leading "." elsewhere.
#ifdef _WIN32
const char* const kHiddenFolderName = "secret";
// SetFileAttributesA replaces the entry's attributes with the hidden one alone.
void Hide(const std::string& path) { ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN)); }
#else
// Outside Windows the leading dot in the name is what hides the folder, so Hide has nothing to do.
const char* const kHiddenFolderName = ".secret";
void Hide(const std::string&) {}
#endif

// The buffer starts as an empty string, so if GetCurrentFolder writes nothing the result is "" and
// not stray bytes.
std::string CurrentFolder() {
    char path[1024] = "";
    plat::GetCurrentFolder(path, sizeof path);
    return path;
}

// Collects the names of the table's records in sorted order, so tests compare sets of names
// without depending on the order the table holds them in; ListingIsNewestFirst reads the table
// directly where order matters.
std::vector<std::string> Names(const ScriptTable& table) {
    std::vector<std::string> names;
    for (const ScriptRecord& record : table) names.push_back(record.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Does the same for the folder list the listing fills; sorting puts ".." wherever it falls among
// the expected names.
std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (const FolderListEntry& entry : g_folderList) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Filled by the log sink installed in CatalogueTest::SetUp; cleared there and by tests that look
// only for lines from one call.
std::vector<std::string> g_logLines;

// True when some captured line begins with start. A line shorter than start never matches, and any
// text after start is ignored, so tests can check a line's fixed beginning while times or counts
// follow it.
bool Logged(const std::string& start) {
    for (const std::string& line : g_logLines)
        if (line.compare(0, start.size(), start) == 0) return true;
    return false;
}

// Every test stands in a folder of its own and returns to where it started;
// the catalogue's tables and search state are shared by all of them.
class CatalogueTest : public ::testing::Test {
protected:
    // Remembers the starting folder before any test enters another, so TearDown can return there.
    // The scan and the search memory are dropped so that nothing a previous test scanned or
    // searched decides what this test sees.
    void SetUp() override {
        start_ = CurrentFolder();
        g_logLines.clear();
        SetLogSink([](const char* text) { g_logLines.push_back(text); });
        InvalidateScan();
        ForceNextSearch();
    }
    // The sink is removed first, so later logging no longer adds to g_logLines; then the process
    // goes back to the folder it started in, so the next test begins from the same place.
    void TearDown() override {
        SetLogSink(nullptr);
        plat::SetCurrentFolder(start_.c_str());
    }
    // A failed change of folder fails the test, but as a fatal assertion in a helper it only
    // returns from Enter; the test itself carries on in whatever folder it was in.
    void Enter(const std::string& path) { ASSERT_TRUE(plat::SetCurrentFolder(path.c_str())) << path; }

    TestFolder folder_;
    std::string start_;
};

// --- which files are scripts ---------------------------------------------------

TEST(ScriptNames, OnlyPyAndPycExtensionsCountExactly) {
    const struct {
        const char* name;
        bool script;
    } cases[] = {
        {"a.py", true},      {"b.pyc", true},  {"k.PY", false}, {"x.py.bak", false}, {"x.bak.py", true},
        {"a.pyw", false},    {"py", false},    {"a.", false},   {"notes.txt", false},
        {".py", true},  // a leading dot alone is not an extension: the whole name is compared
        {".e.py", true},     {"a.py ", false},
    };
    // Per the cases, the name must end in exactly ".py" or ".pyc" with case counting, so "k.PY",
    // "x.py.bak" and "a.py " fail, while "x.bak.py" passes on its last extension and "py" fails
    // for want of a dot.
    for (const auto& c : cases) EXPECT_EQ(HasScriptExtension(c.name), c.script) << c.name;
}

// --- the tables ----------------------------------------------------------------

TEST(FixedTable, HandsOutZeroedEntriesAgainAfterARebuildAndStopsWhenFull) {
    // The table works over three records of storage that the test owns; every record starts
    // zeroed.
    ScriptRecord storage[3] = {};
    ScriptTable table(storage, 3);
    for (int i = 0; i < 3; i++) {
        ScriptRecord* record = table.Append();
        ASSERT_NE(record, nullptr);
        snprintf(record->description, sizeof record->description, "used %d", i);
        record->size = 7;
    }
    // A fourth Append finds no room: it gives nullptr and leaves the count at 3.
    EXPECT_EQ(table.Append(), nullptr);
    EXPECT_EQ(table.Count(), 3);

    // Clear resets only the count; the records keep what was written into them until Append hands
    // them out again.
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    // Append after Clear starts again at the first slot and zeroes it, so the "used 0" text and
    // the size 7 written there are gone.
    ScriptRecord* reused = table.Append();
    ASSERT_EQ(reused, &storage[0]);
    EXPECT_STREQ(reused->description, "");
    EXPECT_EQ(reused->size, 0u);
    // EverUsed keeps the most records ever handed out, 3 here, even though the count is back to 1.
    EXPECT_EQ(table.EverUsed(), 3);
    EXPECT_STREQ(storage[1].description, "used 1");  // a rebuild zeroes only what it takes
}

// --- listing the open folder -----------------------------------------------------

TEST_F(CatalogueTest, ListingShowsNonEmptyVisibleScriptsAndAllAddsOtherFiles) {
    // Each of these files gets one line of content, so none of them is left out for being empty.
    for (const char* name : {"a.py", "b.pyc", "k.PY", "d.txt", ".e.py", "x.py.bak", "x.bak.py"})
        WriteTreeFile(folder_, name, "x = 1\n");
    WriteTreeFile(folder_, "f.py", "");
    MakeTreeFolder(folder_, "z.py");  // a folder is never a script, whatever its name
#ifdef _WIN32
    // g.py is hidden by attribute and must appear in neither listing.
    Hide(WriteTreeFile(folder_, "g.py", "x = 1\n"));
#endif
    Enter(folder_.Root());

    // With all false only a.py, b.pyc and x.bak.py are expected: .e.py starts with a dot, k.PY and
    // x.py.bak fail the extension test, and d.txt is no script. With all true the three other
    // files d.txt, k.PY and x.py.bak join them, but .e.py, the empty f.py and the folder z.py stay
    // out.
    EXPECT_EQ(ListOpenFolder(false), 3);
    EXPECT_EQ(Names(g_viewTable), (std::vector<std::string>{"a.py", "b.pyc", "x.bak.py"}));
    EXPECT_EQ(ListOpenFolder(true), 6);
    EXPECT_EQ(Names(g_viewTable), (std::vector<std::string>{"a.py", "b.pyc", "d.txt", "k.PY", "x.bak.py", "x.py.bak"}));
}

TEST_F(CatalogueTest, ListedRecordsNameTheirFolderAndSlot) {
    // snake.py's text is 19 bytes: 13 for "#Description:", 5 for " eats" and 1 for the line end,
    // which is the size expected below; its description keeps the space after the colon.
    std::string path = WriteTreeFile(folder_, "games/snake.py", "#Description: eats\n");
    WriteTreeFile(folder_, "games/tetris.py", "# falls\n");
    // Only snake.py gets a set time, so only its modified value is checked.
    SetModified(path, 1600000000);
    Enter(folder_.Path("games"));

    ASSERT_EQ(ListOpenFolder(false), 2);
    std::set<uint32_t> slots;
    for (const ScriptRecord& record : g_viewTable) {
        // dir is the full path of the open folder, while folder holds only its last part.
        EXPECT_EQ(std::string(record.dir), folder_.Path("games"));
        EXPECT_STREQ(record.folder, "games");
        slots.insert(record.index);
        if (!strcmp(record.name, "snake.py")) {
            EXPECT_STREQ(record.description, " eats");
            EXPECT_EQ(record.size, 19u);
            EXPECT_EQ(record.modified, 1600000000);
        }
    }
    // Each of the two records has its own slot, 0 and 1, in whatever order the table holds them.
    EXPECT_EQ(slots, (std::set<uint32_t>{0, 1}));
}

TEST_F(CatalogueTest, FolderListLeavesOutBuildAndCacheFoldersButShowsHiddenOnesAndTheWayUp) {
    for (const char* name : {"utils", "__pycache__", "my__stuff", "lib_old", "Debug", "Release", "DebugTools"})
        MakeTreeFolder(folder_, name);
    Hide(MakeTreeFolder(folder_, kHiddenFolderName));
    WriteTreeFile(folder_, "a.py", "x\n");
    Enter(folder_.Root());

    ListOpenFolder(false);
    // The folder list keeps "..", utils and the hidden folder, and leaves out __pycache__,
    // my__stuff, lib_old, Debug, Release and DebugTools; the hidden folder is listed even though
    // hidden scripts are not.
    std::vector<std::string> expected = {"..", "utils", kHiddenFolderName};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(), expected);
}

TEST_F(CatalogueTest, ListingIsNewestFirst) {
    // Enough records that the reordering has more than one cycle to follow.
    const int64_t times[] = {1300000000, 1000000000, 1700000000, 1100000000, 1600000000,
                             1200000000, 1500000000, 1400000000, 1650000000, 1050000000};
    // Files s0.py to s9.py get the times in the order given, and each file's text names its own
    // file.
    int n = 0;
    for (int64_t seconds : times) {
        std::string name = "s" + std::to_string(n++) + ".py";
        SetModified(WriteTreeFile(folder_, name, "print('" + name + "')\n"), seconds);
    }
    Enter(folder_.Root());

    ASSERT_EQ(ListOpenFolder(false), n);
    std::vector<int64_t> expected(std::begin(times), std::end(times));
    // Sorting through reverse iterators puts the times in falling order, newest first, as the
    // listing is expected to be.
    std::sort(expected.rbegin(), expected.rend());
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(g_viewTable[i].modified, expected[i]) << i;
        // The record moved whole: its name still goes with its time.
        int original = atoi(g_viewTable[i].name + 1);
        EXPECT_EQ(g_viewTable[i].modified, times[original]) << g_viewTable[i].name;
    }
}

// --- the description reader --------------------------------------------------------

std::string Repeat(const std::string& text, int times) {
    // Joins the given number of copies of text; a count of zero or less gives an empty string.
    std::string all;
    for (int i = 0; i < times; i++) all += text;
    return all;
}

// Each case is written to its own file and read into a zeroed record. The cases pin the limits:
// only the first 200 lines are read, where a line longer than one read piece counts once per
// piece; a 399-character line plus its end is two pieces, while 398 plus its end is one; and the
// description holds at most 259 characters.
TEST(ReadDescription, FollowsTheHeaderRules) {
    // With c252 the first comment and its line end fill 253 characters, leaving room for 6: a
    // space and " zzzz". With c253, 254 are filled, and the room of 5 takes only the space.
    const std::string c252(252, 'c'), c253(253, 'c');
    const struct {
        const char* what;
        std::string text;
        std::string description;
        uint32_t kind;
    } cases[] = {
        {"marker with colon keeps the space", "#Description: Moves the mouse\nimport os\n", " Moves the mouse", 0},
        {"marker with colon", "#Description:Moves\n", "Moves", 0},
        {"marker without colon", "#DescriptionMoves\n", "Moves", 0},
        {"a short description lets a later one add to it", "#Description:ab\nx = 1\n#Description: more\n",
         "ab more", 0},
        {"found stops the search", "#Description: one\n#Description: two\n", " one", 0},
        {"last line without a line end", "import os\n#Description: end", "", 0},
        {"CR LF line ends", "#Description: Moves\r\nx = 1\r\n", " Moves", 0},
        {"comment then def; the def's body line is consumed unexamined",
         "# tool\ndef main():\n    ListClicker()\n", " tool\n  main():\n ", kGuiNone},
        {"docstring closed on its line", "\"\"\"Clicks things\"\"\"\nprint(1)  # OldGui\n",
         "Clicks things\"\"\"\n  OldGui\n ", kGuiOldGui},
        {"open docstrings consume the next line", "\"\"\"\nLonger text\n\"\"\"\n", "\n \n ", 0},
        {"the consumed line meets the following needles", "'''\ndef run():\n", "\n  run():\n ", 0},
        {"a second def on the line consumes nothing", "def f(): return undefined\n# next\n",
         " f(): return undefined\n  next\n ", 0},
        {"new project line", "#New Project\n", "\n ", 0},
        {"new project mark at the file's end", "#New Projec", " ", 0},
        {"last GUI marker within a line wins", "x = 'OldGui TripleButton ListClicker'\n", "", kGuiOldGui},
        {"TripleButton after ListClicker", "x = 'TripleButton ListClicker'\n", "", kGuiTripleButton},
        {"after the description the rest is read for markers; a later line overrides",
         "#Description: a\nimport OldGui\nuse ListClicker\n", " a", kGuiListClicker},
        {"markers far below a found description", "#Description: early\n" + Repeat("x = 1\n", 300) + "OldGui\n",
         " early", kGuiOldGui},
        {"200 lines are examined", Repeat("x = 1\n", 199) + "#Description: late\n", " late", 0},
        {"the 201st line is not", Repeat("x = 1\n", 200) + "#Description: late\nOldGui\n", "", 0},
        {"pieces of long lines count as lines", Repeat(std::string(500, 'y') + "\n", 99) + "#Description: x\n",
         " x", 0},
        {"so 100 long lines use up the count", Repeat(std::string(500, 'y') + "\n", 100) + "#Description: x\n",
         "", 0},
        {"a line of 399 characters and its end is two pieces",
         "#Description:" + std::string(386, 'd') + "\n", "", 0},
        {"a line of 398 characters and its end is one",
         "#Description:" + std::string(385, 'd') + "\n", std::string(259, 'd'), 0},
        {"a long marker line has no line end in its first piece",
         "#Description: " + std::string(500, 'd') + "\n", "", 0},
        {"a long comment fills the description", "#" + std::string(600, 'c') + "\n", std::string(259, 'c'), 0},
        {"room of 6 takes one more comment", "#" + c252 + "\n# zzzzzzzz\n", c252 + "\n  zzzz", 0},
        {"room of 5 does not", "#" + c253 + "\n# zzzzzzzz\n", c253 + "\n ", 0},
    };
    // One TestFolder serves all cases, and each case gets its own file, case0.py onward, so no
    // case reads another's text. Worked count: 99 lines of 500 'y' are 198 pieces, so the
    // description line is the 199th and is read; with 100 such lines the 200 pieces use up the
    // count, as 200 plain lines do, and nothing after them is seen, not even OldGui.
    TestFolder folder;
    int n = 0;
    for (const auto& c : cases) {
        std::string path = WriteTreeFile(folder, "case" + std::to_string(n++) + ".py", c.text);
        // Zeroed so each case starts with an empty description and guiKind 0.
        ScriptRecord record = {};
        ReadDescription(path.c_str(), &record);
        EXPECT_EQ(std::string(record.description), c.description) << c.what;
        EXPECT_EQ(record.guiKind, c.kind) << c.what;
    }
}

// A read-only file and a missing one both leave the record empty and with kind 0, though the
// read-only file holds a description and a marker.
TEST(ReadDescription, AFileThatCannotBeOpenedForWritingGivesNothing) {
    TestFolder folder;
    std::string path = WriteTreeFile(folder, "locked.py", "#Description: locked\n# OldGui\n");
    MakeReadOnly(path);
    std::string missing = folder.Path("missing.py");
    for (const std::string& p : {path, missing}) {
        ScriptRecord record = {};
        ReadDescription(p.c_str(), &record);
        EXPECT_STREQ(record.description, "") << p;
        EXPECT_EQ(record.guiKind, 0u) << p;
    }
}

// --- the tree scan -------------------------------------------------------------------

TEST_F(CatalogueTest, ScanTreeLeavesOutSupportScriptsHiddenAndRecycledFolders) {
    // Under Scripts go support.py in libs, t.py in a folder below libs, r.py in Recycle.Bin, a
    // text file and a wrong-case extension, plus an empty script below; none of them is expected
    // in the scan.
    for (const char* name : {"Scripts/libs/support.py", "Scripts/libs/templates/t.py", "Scripts/Recycle.Bin/r.py",
                             "Scripts/notes.txt", "Scripts/k.PY"})
        WriteTreeFile(folder_, name, "x = 1\n");
    WriteTreeFile(folder_, "Scripts/empty.py", "");
    std::string hidden = std::string("Scripts/") + kHiddenFolderName;
    WriteTreeFile(folder_, hidden + "/h.py", "x = 1\n");
    // The script in the hidden folder must not be scanned; the h.py that is expected lies in
    // Scripts/games.
    Hide(folder_.Path(hidden.c_str()));
    // What is scanned, by the folder that holds it; the listing's folder
    // filters do not apply to the scan.
    const struct {
        const char* name;
        const char* folder;
    } scanned[] = {
        {"a.py", "Scripts"},          {"z.py", "Scripts"},
        {"g.py", "Scripts/games"},    {"h.py", "Scripts/games"},
        {"inner.py", "Scripts/games/libs"},        {"d.py", "Scripts/games/deep/deeper"},
        {"c.cpython-311.pyc", "Scripts/__pycache__"}, {"e.py", "Scripts/libsextra"},
    };
    // Eight scripts that must be scanned: a libs folder below games, a __pycache__ folder, a
    // folder whose name only starts with libs, and folders four levels deep all count.
    for (const auto& s : scanned) WriteTreeFile(folder_, std::string(s.folder) + "/" + s.name, "x = 1\n");
    std::string scripts = folder_.Path("Scripts");
    Enter(scripts);

    // ScanTree returns the number of records, 8, and comes back to the folder it started from.
    EXPECT_EQ(ScanTree(), 8);
    EXPECT_EQ(CurrentFolder(), scripts);
    std::vector<std::string> expected;
    for (const auto& s : scanned) expected.push_back(s.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(g_scanTable), expected);
    for (const ScriptRecord& record : g_scanTable)
        for (const auto& s : scanned) {
            if (strcmp(record.name, s.name) != 0) continue;
            EXPECT_EQ(std::string(record.dir), folder_.Path(s.folder)) << s.name;
            // folder is the last part of the folder path: "Scripts/games/deep/deeper" gives
            // "deeper", and "Scripts", having no '/', gives itself.
            EXPECT_STREQ(record.folder, strrchr(s.folder, '/') ? strrchr(s.folder, '/') + 1 : s.folder) << s.name;
        }
    // The scan logs its completion, with a time, after this fixed beginning.
    EXPECT_TRUE(Logged("list files complete time:"));
}

TEST_F(CatalogueTest, ScanTreeStopsAtALimitAndComesBackToTheStartFolder) {
    // Three folders below top, each with two scripts.
    for (const char* name : {"top/mid1/a.py", "top/mid1/b.py", "top/mid2/c.py", "top/mid2/d.py", "top/mid3/e.py",
                             "top/mid3/f.py"})
        WriteTreeFile(folder_, name, "x = 1\n");
    Enter(folder_.Root());
    std::string start = CurrentFolder();

    const struct {
        const char* what;
        ScanLimits limits;
        int minimum, maximum;  // records held when the scan stopped
    } cases[] = {
        {"record limit", {3, 600000, 300}, 4, 4},  // tested after each folder of two
        {"time limit", {19800, -1, 300}, 2, 2},    // over at once: stops after the first folder
    };
    // Each case returns 1. With the record limit the check runs only after a whole folder, so the
    // count passes 3 at the second folder and 4 records stay; with the time limit already over,
    // only the first folder's two are kept.
    for (const auto& c : cases) {
        g_logLines.clear();
        EXPECT_EQ(ScanTree(c.limits), 1) << c.what;
        EXPECT_GE(g_scanTable.Count(), c.minimum) << c.what;
        EXPECT_LE(g_scanTable.Count(), c.maximum) << c.what;
        EXPECT_EQ(CurrentFolder(), start) << c.what;
        // The expected line is the same for both cases, whichever limit was passed.
        std::string line = "list files error maxtime=2000ms count=10k exceeded time:";
        EXPECT_TRUE(Logged(line)) << c.what;
        ASSERT_FALSE(g_logLines.empty());
        // The last log line carries " ms scriptcount=" and the number of records kept, for example
        // " ms scriptcount=4" in the record-limit case.
        std::string tail = " ms scriptcount=" + std::to_string(g_scanTable.Count());
        EXPECT_NE(g_logLines.back().find(tail), std::string::npos) << g_logLines.back();
    }
}

TEST_F(CatalogueTest, ScanTreeLogsFoldersNestedTooDeepAndLeavesThemOut) {
    // With depth 1 the scan takes z.py in the start folder and y.py in a, but a/b is one level too
    // deep: it is logged after "what!! ", and neither x.py nor w.py below it is scanned.
    for (const char* name : {"z.py", "a/y.py", "a/b/x.py", "a/b/c/w.py"}) WriteTreeFile(folder_, name, "x = 1\n");
    Enter(folder_.Root());
    std::string start = CurrentFolder();

    ScanLimits limits;
    limits.depth = 1;
    EXPECT_EQ(ScanTree(limits), 2);
    EXPECT_EQ(Names(g_scanTable), (std::vector<std::string>{"y.py", "z.py"}));
    // The logged path is the start folder joined to a and b with the platform separator.
    EXPECT_TRUE(Logged("what!! " + start + plat::kSep + "a" + plat::kSep + "b"));
    EXPECT_EQ(CurrentFolder(), start);
}

TEST_F(CatalogueTest, ScanTreeSkipsNamesThatMakeThePathTooLong) {
    Enter(folder_.Root());
    size_t folderLength = CurrentFolder().size();
    // Keeping the folder under 250 characters keeps the 'f' and 'g' counts below positive.
    ASSERT_LT(folderLength, 250u);
    // The name and the folder's path together may take 260 characters, not more.
    std::string fits = std::string(260 - folderLength - 3, 'f') + ".py";
    std::string tooLong = std::string(261 - folderLength - 3, 'g') + ".py";
    for (const std::string& name : {fits, tooLong}) {
        WriteTreeFile(folder_, name, "x = 1\n");
        // If the host cannot read back a file at this length, the test is skipped and not failed.
        if (!plat::CanReadFile(folder_.Path(name.c_str()).c_str())) GTEST_SKIP() << "the host refuses so long a path";
    }

    ScanTree();
    // Only the name that fits is scanned; the longer one is left out, not cut.
    EXPECT_EQ(Names(g_scanTable), (std::vector<std::string>{fits}));
}

// A folder below base whose path is exactly length characters long, made of
// parts filled with fill.
std::string MakeFolderOfLength(std::string path, size_t length, char fill) {
    // Adds 100-character parts, each after a separator, while more than 201 characters are still
    // needed, then one last part sized so the whole path is exactly length long, so no part
    // exceeds 200. Worked: a base of 40 and a length of 259 leave 219, so one part brings the path
    // to 141, and a last part of 117 reaches 259. length must exceed the starting path's size, or
    // the unsigned subtraction wraps.
    while (length - path.size() > 201) {
        path += plat::kSep + std::string(100, fill);
        plat::MakeFolder(path.c_str());
    }
    path += plat::kSep + std::string(length - path.size() - 1, fill);
    plat::MakeFolder(path.c_str());
    return path;
}

// A record's folder text is cut to 259 characters: a longer folder's records
// would name another folder, and Delete, Run and the description editor would
// act on another file. Every file here holds its own path.
TEST_F(CatalogueTest, RecordsOfFoldersWhosePathIsTooLongAreLeftOutNotCut) {
    // base is Root() without its last character, and it is kept under 200 characters so each
    // MakeFolderOfLength call has room to build.
    std::string base = folder_.Root().substr(0, folder_.Root().size() - 1);
    ASSERT_LT(base.size(), 200u);
    // A folder whose path is exactly 259 characters long, the longest whose records are still
    // listed; x and x/y below it go past that.
    std::string parent = MakeFolderOfLength(base, 259, 'p');
    const struct {
        const char* what;
        std::string folder;
        bool listed;
    } cases[] = {
        {"258 characters", MakeFolderOfLength(base, 258, 'a'), true},
        {"259 characters", parent, true},
        {"260 characters", MakeFolderOfLength(base, 260, 'b'), false},
        {"a folder in one of 259 characters", parent + plat::kSep + "x", false},
        {"a folder in one of 259 characters, deeper", parent + plat::kSep + "x" + plat::kSep + "y", false},
    };
    // Each script holds its own full path as its text, so a record naming the wrong folder reads
    // back other text or nothing; if the host cannot write and read back such a path, the test is
    // skipped.
    for (const auto& c : cases) {
        plat::MakeFolder(c.folder.c_str());
        std::string script = c.folder + plat::kSep + "s.py";
        WriteBytes(script, script);
        if (ReadBytes(script) != script) GTEST_SKIP() << "the host refuses so long a path";
    }
    for (const auto& c : cases) {
        Enter(c.folder);
        g_logLines.clear();
        // Folders of 258 and 259 characters list their script; the longer ones list nothing and
        // log "left out:" with the folder's path after a CR LF.
        EXPECT_EQ(ListOpenFolder(false), c.listed ? 1 : 0) << c.what;
        for (const ScriptRecord& record : g_viewTable)
            EXPECT_EQ(std::string(record.dir) + plat::kSep + record.name, c.folder + plat::kSep + "s.py") << c.what;
        if (!c.listed) {
            EXPECT_TRUE(Logged("\r\nleft out: " + c.folder)) << c.what;
        }
    }

    // The scan leaves them out as well, and says so for the folders it does not enter.
    Enter(base);
    g_logLines.clear();
    // The scan from base passes through the 259-character parent; every scanned record must lead
    // to a file that holds its own path, and no path may appear twice.
    ScanTree();
    std::set<std::string> named;  // two records of one path: one of them names another folder's file
    for (const ScriptRecord& record : g_scanTable) {
        std::string path = std::string(record.dir) + plat::kSep + record.name;
        EXPECT_EQ(ReadBytes(path), path);
        EXPECT_TRUE(named.insert(path).second) << path;
    }
    // The scan logs parent's x folder, one level past the limit, as a folder it does not enter.
    EXPECT_TRUE(Logged("\r\nleft out: " + parent + plat::kSep + "x"));
}

#ifndef _WIN32
// Links that lead back up make a loop; one to a folder elsewhere in the tree
// would list its scripts twice. Each folder is scanned once, the rest of the
// tree still is, and the log says what was left out.
TEST_F(CatalogueTest, ScanTreeEntersEachFolderOnceWhateverLinksLeadThere) {
    // Four scripts in the root and in a, b and c; a/up and a/again lead back to the root, c/b-too
    // leads to b, and b/self leads to b itself.
    for (const char* name : {"top.py", "a/one.py", "b/two.py", "c/three.py"}) WriteTreeFile(folder_, name, "x = 1\n");
    ASSERT_EQ(symlink("..", folder_.Path("a/up").c_str()), 0);
    ASSERT_EQ(symlink("..", folder_.Path("a/again").c_str()), 0);
    ASSERT_EQ(symlink("../b", folder_.Path("c/b-too").c_str()), 0);
    ASSERT_EQ(symlink(".", folder_.Path("b/self").c_str()), 0);
    Enter(folder_.Root());
    std::string start = CurrentFolder();

    // Each script is scanned once, though the links offer the root three times and b twice.
    EXPECT_EQ(ScanTree(), 4);
    EXPECT_EQ(Names(g_scanTable), (std::vector<std::string>{"one.py", "three.py", "top.py", "two.py"}));
    for (const char* link : {"a/up", "a/again", "b/self"}) {
        std::string path = start + plat::kSep + link;
        // Each link leading back to a folder already entered is logged with "(a link" after its
        // path.
        EXPECT_TRUE(Logged("\r\nleft out: " + path + " (a link")) << link;
    }
    // c/b-too and b are one folder: whichever came second is the one left out.
    int twice = 0;
    // Each bool adds 1 for a line naming either b or c/b-too as left out; exactly one such line
    // must exist, for whichever of the two the scan met second.
    for (const std::string& line : g_logLines)
        twice += line.find("left out: " + start + plat::kSep + "b (") != std::string::npos ||
                 line.find("left out: " + start + plat::kSep + "c" + plat::kSep + "b-too (") != std::string::npos;
    EXPECT_EQ(twice, 1);
    EXPECT_TRUE(Logged("list files complete"));
    // The scan still completes and returns to the start folder.
    EXPECT_EQ(CurrentFolder(), start);
}
#endif

// --- the filter and the search ---------------------------------------------------------

class FilterTest : public CatalogueTest {
protected:
    // Resets the shared state through CatalogueTest first, then scans five scripts from Scripts
    // and opens Scripts/utils, so the open folder's name is utils and a second utils folder lies
    // in Scripts/games.
    void SetUp() override {
        CatalogueTest::SetUp();
        WriteTreeFile(folder_, "Scripts/utils/tool_a.py", "import requests\n");
        WriteTreeFile(folder_, "Scripts/utils/notes_b.py", "print()\n");
        WriteTreeFile(folder_, "Scripts/games/utils/tool_c.py", "import requests\n");
        WriteTreeFile(folder_, "Scripts/games/snake.py", "import requests\n");
        WriteTreeFile(folder_, "Scripts/top.py", "x = 1\n");
        Enter(folder_.Path("Scripts"));
        ASSERT_EQ(ScanTree(), 5);
        Enter(folder_.Path("Scripts/utils"));
    }
};

TEST_F(FilterTest, MatchesNamesOrContentInFoldersOfTheOpenFoldersName) {
    const struct {
        const char* text;
        bool includeText, subfolders;
        std::vector<std::string> names;
    } cases[] = {
        {"tool", false, false, {"tool_a.py", "tool_c.py"}},  // both folders named utils
        {"tool", false, true, {"tool_a.py", "tool_c.py"}},
        {"requests", false, false, {}},
        {"requests", true, false, {"tool_a.py", "tool_c.py"}},
        {"requests", true, true, {"snake.py", "tool_a.py", "tool_c.py"}},
        {"snake", true, true, {"snake.py"}},  // the name matches too
        {"Requests", true, true, {}},         // case counts
        {"", false, false, {"notes_b.py", "tool_a.py", "tool_c.py"}},
        {"", false, true, {"notes_b.py", "snake.py", "tool_a.py", "tool_c.py", "top.py"}},
    };
    // Per the cases, without subfolders only records in folders named utils, like the open one,
    // are considered, wherever they lie; with subfolders every scanned record is. A name match is
    // enough; includeText also searches each script's content with case counting, and an empty
    // text matches every record considered.
    for (const auto& c : cases) {
        SearchFlags flags = {c.includeText, c.subfolders};
        EXPECT_EQ(FilterScan(c.text, flags), 1);
        EXPECT_EQ(Names(g_viewTable), c.names) << c.text << " text:" << c.includeText << " subs:" << c.subfolders;
    }
    // Filtering rebuilds only the view table; the five scan records stay.
    EXPECT_EQ(g_scanTable.Count(), 5);
}

TEST_F(FilterTest, AnUnreadableFileStopsTheTextFilterAndDropsTheScan) {
    // The third record in scan order becomes unreadable, once gone and once read-only.
    for (bool deleted : {true, false}) {
        // Each round starts from a fresh scan of all five files.
        Enter(folder_.Path("Scripts"));
        ASSERT_EQ(ScanTree(), 5);
        Enter(folder_.Path("Scripts/utils"));
        // The reference is taken while the scan holds five records, and the path is built at once,
        // before FilterScan empties the table.
        const ScriptRecord& victim = g_scanTable[2];
        std::string path = std::string(victim.dir) + plat::kSep + victim.name;
        // The first two records in scan order are read before the third fails, so they are what
        // the view keeps; they are sorted to match Names.
        std::vector<std::string> before = {g_scanTable[0].name, g_scanTable[1].name};
        std::sort(before.begin(), before.end());
        if (deleted)
            ASSERT_EQ(remove(path.c_str()), 0);
        else
            MakeReadOnly(path);

        // With text included and an empty text, FilterScan reads each file in turn; at the third
        // it returns 0, keeps the two already matched in the view and drops the whole scan.
        EXPECT_EQ(FilterScan("", SearchFlags{1, 1}), 0);
        EXPECT_EQ(Names(g_viewTable), before) << (deleted ? "deleted" : "read-only");
        EXPECT_EQ(g_scanTable.Count(), 0);
        if (deleted) WriteBytes(path, "x = 1\n");  // the read-only round needs five files again
    }
}

TEST_F(CatalogueTest, SearchRunsOncePerChangeOfLengthAndScansLazily) {
    WriteTreeFile(folder_, "Scripts/alpha.py", "x\n");
    WriteTreeFile(folder_, "Scripts/beta.py", "x\n");
    WriteTreeFile(folder_, "Scripts/sub/gamma.py", "x\n");
    // Scripts holds alpha.py and beta.py, and sub holds gamma.py, so the scan has 3 records and
    // the open folder 2.
    Enter(folder_.Path("Scripts"));
    SearchFlags flags = {0, 0};

    // The first search scans; countText gives the matches over the scanned records, here 1 of 3.
    SearchOutcome outcome = Search("al", flags);
    EXPECT_TRUE(outcome.listRebuilt);
    EXPECT_STREQ(outcome.countText, "1/3");
    EXPECT_EQ(Names(g_viewTable), (std::vector<std::string>{"alpha.py"}));

    EXPECT_FALSE(Search("be", flags).listRebuilt);  // same length: no search
    EXPECT_EQ(Names(g_viewTable), (std::vector<std::string>{"alpha.py"}));
    // ForceNextSearch makes the next call search even though the length has not changed.
    ForceNextSearch();
    outcome = Search("be", flags);
    EXPECT_TRUE(outcome.listRebuilt);
    EXPECT_STREQ(outcome.countText, "1/3");

    // The scan is kept: a script added since is found only after it is dropped.
    WriteTreeFile(folder_, "Scripts/delta.py", "x\n");
    // "del", three characters long, is searched, but against the kept scan of 3, which has no
    // delta.py.
    EXPECT_STREQ(Search("del", flags).countText, "0/3");
    InvalidateScan();
    // After InvalidateScan the next search scans again and finds delta.py among 4.
    EXPECT_STREQ(Search("delt", flags).countText, "1/4");

    outcome = Search("", flags);  // with a scan held, an empty text lists the open folder's scripts
    EXPECT_TRUE(outcome.listRebuilt);
    // The open folder Scripts holds alpha, beta and delta, while gamma lies in sub, so the count
    // is 3 of 4.
    EXPECT_STREQ(outcome.countText, "3/4");

    // The search for "abc" makes the empty text below a change of length, so only the missing scan
    // can keep that search from running.
    Search("abc", flags);
    InvalidateScan();
    EXPECT_FALSE(Search("", flags).listRebuilt);  // without a scan, an empty text does nothing...
    EXPECT_EQ(g_scanTable.Count(), 0);            // ...and does not scan

    // 300 characters go in, and the kept search text holds 255 of them.
    Search(std::string(300, 'x').c_str(), flags);
    EXPECT_EQ(strlen(g_scriptSearch.text), 255u);
}

}  // namespace
