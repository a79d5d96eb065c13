/*
 * Tests for scanning Python imports: module names taken from single source lines, versions taken
 * from requirements lines, the program-wide list of non-standard names, and a full folder listing
 * that combines them. The helpers turn a ScriptRecord or the global list into vectors of strings
 * so whole results compare at once. g_importList outlives each test, so tests that read it clear
 * it first. The folder test switches the process's current folder to the test folder for the
 * listing and switches back before checking results.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/import_scan.h"
#include "catalogue/script_scan.h"
#include "platform/platform.h"
#include "test_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

std::vector<std::string> Imports(const ScriptRecord& record) {
    // Only the first importCount names are copied, so spare slots are ignored.
    return std::vector<std::string>(record.imports, record.imports + record.importCount);
}

std::vector<std::string> ImportListNames() {
    std::vector<std::string> names;
    for (const ImportListEntry& entry : g_importList) names.push_back(entry.name);
    return names;
}

ScriptRecord ImportsOfLines(const std::vector<std::string>& lines) {
    // Zero-initialising gives empty names, versions and a count of zero before any line is taken.
    ScriptRecord record = {};
    for (const std::string& line : lines) TakeImportLine(line.c_str(), &record);
    return record;
}

TEST(ImportLines, GiveTheModuleNames) {
    using Names = std::vector<std::string>;
    const struct {
        std::string line;
        Names names;
    } cases[] = {
        {"import os, sys\n", {"os", "sys"}},
        {"import numpy as np\n", {"numpy"}},
        {"import numpy as np, pandas as pd\n", {"numpy", "pandas"}},
        {"import os.path\n", {"os"}},
        {"import a,b;import c\n", {"a", "b"}},
        {"import x  # comment, with a comma\n", {"x", "with"}},  // the list goes on after any comma
        {"import * from tkinter\n", {"tkinter"}},
        {"from PIL import Image\n", {"PIL"}},
        {"from os.path import join\n", {"os"}},
        {"    from x import y\n", {"x"}},  // indented, inside a function
        {"\tfrom  , q import r\r\n", {"q"}},
        {"from x\n", {"x"}},
        {"fromage = 1\n", {}},  // "from" is a word of its own
        {"importer = 2\n", {}},
        {"x = 1  # import os\n", {}},
        {"import \n", {}},
        {"import " + std::string(60, 'n') + "\n", {std::string(40, 'n')}},
    };
    // Names end at a comma, dot, blank or line end, and a comma keeps the list going even inside a
    // comment, which yields "with". A semicolon ends the statement, so "c" is lost. Names are cut
    // to 40 characters, and a line where import or from is only part of a word gives nothing.
    for (const auto& c : cases) EXPECT_EQ(Imports(ImportsOfLines({c.line})), c.names) << c.line;
}

TEST(ImportLines, KeepEachNameOnceAndAtMost29) {
    std::vector<std::string> lines = {"import numpy\n", "from numpy import array\n", "import numpy as n2\n"};
    // All three lines name numpy, so it is kept once.
    EXPECT_EQ(Imports(ImportsOfLines(lines)), (std::vector<std::string>{"numpy"}));

    lines.clear();
    for (int i = 0; i < 35; i++) lines.push_back("import m" + std::to_string(i) + "\n");
    ScriptRecord record = ImportsOfLines(lines);
    ASSERT_EQ(record.importCount, 29u);
    EXPECT_STREQ(record.imports[28], "m28");
    // Of 35 modules only 29 fit, and the slot after the last stays empty.
    EXPECT_STREQ(record.imports[29], "");  // the spare slot holds nothing
}

TEST(Requirements, GiveVersionsToImportsAndAddTheOthers) {
    ScriptRecord record = ImportsOfLines({"import numpy\n", "import os\n"});
    for (const char* line : {"# numpy>=9\n", "numpy>=1.20\n", "pandas==2.0\n", "requests >= 2.31.0.post1234567\n"})
        TakeRequirementLine(line, &record);
    // The commented line is skipped. The ">=" lines give numpy its version and add requests as a
    // new module. The "==" line for pandas adds nothing.
    EXPECT_EQ(Imports(record), (std::vector<std::string>{"numpy", "os", "requests"}));
    EXPECT_STREQ(record.importVersions[0], "=1.20\n");  // the text after ">", its line end too
    EXPECT_STREQ(record.importVersions[1], "");
    // Versions are copied into a 16-byte slot, so "= 2.31.0.post1234567" keeps its first 15
    // characters.
    EXPECT_STREQ(record.importVersions[2], "= 2.31.0.post12");  // cut to its 16-byte slot
}

TEST(Requirements, GiveNoVersionToAModuleThatFoundNoRoom) {
    std::vector<std::string> lines;
    for (int i = 0; i < 29; i++) lines.push_back("import m" + std::to_string(i) + "\n");
    ScriptRecord record = ImportsOfLines(lines);
    TakeRequirementLine("late>=1.0\n", &record);
    // With all 29 slots taken, "late" is dropped and m28's version slot is left untouched.
    EXPECT_EQ(record.importCount, 29u);
    EXPECT_STREQ(record.importVersions[28], "");  // m28's slot stays its own
}

TEST(ImportList, LeavesOutStandardNamesAndHoldsEachNameOnce) {
    g_importList.Clear();
    AddImportsToList(ImportsOfLines({"import os, sys, numpy\n"}));
    // os and sys are standard names. m and ti are left out too, because any name found within the
    // skip text counts as standard.
    AddImportsToList(ImportsOfLines({"import numpy, m, ti, requests\n"}));  // "m" and "ti" occur in the skip text
    EXPECT_EQ(ImportListNames(), (std::vector<std::string>{"numpy", "requests"}));
    EXPECT_TRUE(IsStandardImportName("_future_"));
    // "_future_" is standard but "__future__" is not.
    EXPECT_FALSE(IsStandardImportName("__future__"));
}

TEST(LibraryFilter, PassesScriptsImportingExactlyThatModule) {
    ScriptRecord record = ImportsOfLines({"import numpy, pandas\n"});
    // An empty filter passes every script. Otherwise the name must match an import exactly, so
    // neither a prefix nor a longer name passes.
    EXPECT_TRUE(PassesLibraryFilter(record, ""));
    EXPECT_TRUE(PassesLibraryFilter(record, "numpy"));
    EXPECT_FALSE(PassesLibraryFilter(record, "num"));
    EXPECT_FALSE(PassesLibraryFilter(record, "numpy2"));
}

TEST(ImportImages, FollowTheInventoryThenLocalModules) {
    const struct {
        int kind;
        bool local;
        int image;
    } cases[] = {{0, false, 5}, {1, true, 6}, {2, false, 7}, {3, false, 9}, {5, true, 9}, {-1, true, 11}, {-1, false, 5}};
    // With kind -1 only the local flag decides (11 local, 5 otherwise), and kinds 3 and 5 both
    // give 9.
    for (const auto& c : cases) EXPECT_EQ(ImportImage(c.kind, c.local), c.image) << c.kind << " " << c.local;
}

// Listing a folder fills every record's imports with the versions of the
// folder's own requirements.txt, and the program-wide list from all of them.
TEST(ImportScan, ListingReadsImportsAndTheFoldersRequirements) {
    TestFolder folder;
    WriteBytes(folder.Path("a.py"), "import os, sys, numpy\r\nfrom PIL import Image\r\n");
    WriteBytes(folder.Path("b.py"), "#Description: bee\nimport numpy as np\ndef f():\n    import requests\n");
    WriteBytes(folder.Path("requirements.txt"), "numpy>=1.20\npandas==2.0\nscipy>=1.9\n");
    // A read-only script has no description, but still its imports.
    std::string locked = folder.Path("c.py");
    WriteBytes(locked, "# locked\nimport yaml\n");
    // c.py is made read-only to check that its imports are still read though its description is
    // not.
    MakeReadOnly(locked);
    char start[1024];
    plat::GetCurrentFolder(start, sizeof start);
    ASSERT_TRUE(plat::SetCurrentFolder(folder.Root().c_str()));
    g_importList.Clear();
    AddImportsToList(ImportsOfLines({"import stale\n"}));  // the listing starts the list afresh

    // Three scripts are counted and requirements.txt is not. The listing reads the current folder,
    // which is restored right afterwards so later tests start where they expect.
    ASSERT_EQ(ListOpenFolder(false), 3);
    plat::SetCurrentFolder(start);
    for (const ScriptRecord& record : g_viewTable) {
        if (!strcmp(record.name, "a.py")) {
            // Required modules a script does not import (scipy, and numpy for c.py) are appended,
            // with versions lining up by position. pandas is absent, as in the Requirements tests.
            EXPECT_EQ(Imports(record), (std::vector<std::string>{"os", "sys", "numpy", "PIL", "scipy"}));
            EXPECT_STREQ(record.importVersions[2], "=1.20\n");
            EXPECT_STREQ(record.importVersions[4], "=1.9\n");
        } else if (!strcmp(record.name, "c.py")) {
            EXPECT_EQ(Imports(record), (std::vector<std::string>{"yaml", "numpy", "scipy"}));
            EXPECT_STREQ(record.description, "");
        } else {
            EXPECT_EQ(Imports(record), (std::vector<std::string>{"numpy", "requests", "scipy"}));
            // The description keeps the blank after "#Description:".
            EXPECT_STREQ(record.description, " bee");
        }
    }
    std::vector<std::string> names = ImportListNames();
    // Sorting makes the check independent of the order in which files were listed. "stale" is gone
    // because the listing rebuilt the list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"PIL", "numpy", "requests", "scipy", "yaml"}));
}

}  // namespace
