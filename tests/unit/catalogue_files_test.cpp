// The files the catalogue writes: description headers, version and link files,
// and new scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/log.h"
#include "catalogue/new_script.h"
#include "catalogue/side_files.h"
#include "platform/platform.h"
#include "test_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Filled by the sink that LogCapture installs, so a test can compare the exact messages logged.
std::vector<std::string> g_logged;

class LogCapture {
public:
    LogCapture() {
        g_logged.clear();
        SetLogSink([](const char* text) { g_logged.push_back(text); });
    }
    // Removes the sink so that later tests log as usual.
    ~LogCapture() { SetLogSink(nullptr); }
};

// --- the description writer --------------------------------------------------------

TEST(DescriptionWriter, ReplacesAnEarlyHeaderOrPutsANewFirstLine) {
    // Holds the text "\x00" and also a real NUL byte, so a writer that stops at the first NUL
    // would lose the tail.
    const std::string rest = "import os\r\n\r\nprint('\\x00 kept')\r\n" + std::string(1, '\0') + "tail\r\n";
    // A header after these 300 bytes lies too far in to be replaced; a new CR LF first line goes
    // in front and the old header stays.
    const std::string far(300, '#');
    // In the 600-byte cases, "#Description:" (13 bytes) plus 587 x puts the line end 600 bytes
    // after the marker, and the script is refused unchanged; with 586 x it is 599 and the line is
    // rewritten.
    const struct {
        const char* what;
        std::string before;
        int result;
        std::string after;
    } cases[] = {
        {"header on the first line", "#Description: old\r\n" + rest, 1, "#Description:new text\r\n" + rest},
        {"header without colon, after other lines", "#!/usr/bin/env python3\r\n#Description old\r\n" + rest, 1,
         "#!/usr/bin/env python3\r\n#Description:new text\r\n" + rest},
        {"no header", rest, 1, "#Description:new text\r\n" + rest},
        {"empty file", "", 1, "#Description:new text\r\n"},
        {"header at byte 300 stays further down", far + "\r\n#Description: old\r\n" + rest, 1,
         "#Description:new text\r\n" + far + "\r\n#Description: old\r\n" + rest},
        // Only the header line's text changes, whatever ends the lines.
        {"LF line ends", "#Description: old\nimport os\nprint(1)\n", 1,
         "#Description:new text\nimport os\nprint(1)\n"},
        {"LF header, CR LF further down", "#Description: old\nimport os\nos.remove(\"tmp\")\nprint(\"done\")\r\n", 1,
         "#Description:new text\nimport os\nos.remove(\"tmp\")\nprint(\"done\")\r\n"},
        {"CR LF header, LF further down", "#!python\n#Description old\r\nx = 1\ny = 2\r\n", 1,
         "#!python\n#Description:new text\r\nx = 1\ny = 2\r\n"},
        {"CR line ends", "#Description: old\rimport os\r", 1, "#Description:new text\rimport os\r"},
        {"header as the last line, without an end", "import os\n#Description: old", 1,
         "import os\n#Description:new text"},
        {"marker inside a line", "x = 1  #Description: old\ny\n", 1, "x = 1  #Description:new text\ny\n"},
        {"LF header at byte 300 stays further down", far + "\n#Description: old\nimport os\n", 1,
         "#Description:new text\r\n" + far + "\n#Description: old\nimport os\n"},
        {"CR LF 600 bytes after the marker is too far", "#Description:" + std::string(587, 'x') + "\r\n", 0,
         "#Description:" + std::string(587, 'x') + "\r\n"},
        {"LF 600 bytes after the marker is too far", "#Description:" + std::string(587, 'x') + "\nimport os\n", 0,
         "#Description:" + std::string(587, 'x') + "\nimport os\n"},
        {"no line end within 600 bytes", "#Description:" + std::string(700, 'x'), 0,
         "#Description:" + std::string(700, 'x')},
        {"CR LF 599 bytes after the marker is near enough", "#Description:" + std::string(586, 'x') + "\r\nz", 1,
         "#Description:new text\r\nz"},
    };
    TestFolder folder;
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own file, so a failed case cannot leave bytes that affect the next
        // one.
        std::string path = folder.Path(("d" + std::to_string(n++) + ".py").c_str());
        WriteBytes(path, c.before);
        EXPECT_EQ(WriteDescription(path.c_str(), "new text"), c.result) << c.what;
        EXPECT_EQ(ReadBytes(path), c.after) << c.what;
        // After a rewrite, no ".new" file may remain beside the script.
        EXPECT_FALSE(plat::CanReadFile((path + ".new").c_str())) << c.what;  // no leftovers
    }
}

TEST(DescriptionWriter, RefusesScriptsOf500000BytesOrMore) {
    LogCapture log;
    TestFolder folder;
    for (size_t size : {size_t(499999), size_t(500000), size_t(700000)}) {
        std::string path = folder.Path(("big" + std::to_string(size) + ".py").c_str());
        // The header is 19 bytes, so each file is exactly size bytes: 499,999 is rewritten, while
        // 500,000 and 700,000 are refused.
        std::string content = "#Description: old\r\n" + std::string(size - 19, 'x');
        WriteBytes(path, content);
        // Cleared each round so that the check sees only what this call logged.
        g_logged.clear();
        int result = WriteDescription(path.c_str(), "new");
        if (size < 500000) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(ReadBytes(path), "#Description:new\r\n" + std::string(size - 19, 'x'));
            EXPECT_TRUE(g_logged.empty());
        } else {
            EXPECT_EQ(result, 0) << size;
            EXPECT_EQ(ReadBytes(path), content) << size;
            EXPECT_EQ(g_logged, std::vector<std::string>{"file to large"}) << size;
        }
    }
}

TEST(DescriptionWriter, LeavesAMissingFileMissingAndCutsLongTexts) {
    TestFolder folder;
    std::string missing = folder.Path("missing.py");
    EXPECT_EQ(WriteDescription(missing.c_str(), "x"), 0);
    EXPECT_FALSE(plat::CanReadFile(missing.c_str()));

    std::string path = folder.Path("long.py");
    WriteBytes(path, "x\r\n");
    // A 400-character text is cut to its first 259 characters.
    EXPECT_EQ(WriteDescription(path.c_str(), std::string(400, 'd').c_str()), 1);
    EXPECT_EQ(ReadBytes(path), "#Description:" + std::string(259, 'd') + "\r\nx\r\n");
}

TEST(DescriptionWriter, KeepsTheHeaderOnOneLine) {
    // A description read from comments, stored back as it was read.
    TestFolder folder;
    std::string path = folder.Path("commented.py");
    WriteBytes(path, "# tool\r\ndef main():\r\n    pass\r\n");
    // Each CR, LF and tab becomes a space, so " tool\r\n  main():\n\t" is stored as " tool
    // main():  " on one line.
    ASSERT_EQ(WriteDescription(path.c_str(), " tool\r\n  main():\n\t"), 1);
    EXPECT_EQ(ReadBytes(path), "#Description: tool    main():  \r\n# tool\r\ndef main():\r\n    pass\r\n");
}

#ifndef _WIN32
// The rewritten script must keep mode 0750, not take the defaults of a newly created file.
TEST(DescriptionWriter, KeepsTheScriptsPermissions) {
    TestFolder folder;
    std::string path = folder.Path("tool.py");
    WriteBytes(path, "#!/usr/bin/env python3\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0750), 0);
    ASSERT_EQ(WriteDescription(path.c_str(), "runs"), 1);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}
#endif

// --- version and link files -------------------------------------------------------------

TEST(VersionFile, IsOneLineAfterAColon) {
    TestFolder folder;
    std::string path = folder.Path("cvversion.txt");
    // The number is written with six decimals after "version:".
    ASSERT_TRUE(WriteVersionFile(path.c_str(), 1.5));
    EXPECT_EQ(ReadBytes(path), "version:1.500000");
    EXPECT_DOUBLE_EQ(ReadVersionFile(path.c_str()), 1.5);
    const struct {
        const char* content;
        double version;
    } cases[] = {{"version:2.000000", 2.0}, {"2.0", 0}, {"v:3.25\nversion:9\n", 3.25}, {"", 0}};
    for (const auto& c : cases) {
        WriteBytes(path, c.content);
        EXPECT_DOUBLE_EQ(ReadVersionFile(path.c_str()), c.version) << c.content;
    }
    EXPECT_DOUBLE_EQ(ReadVersionFile(folder.Path("none.txt").c_str()), 0);
}

TEST(SideFilePaths, LiveUnderTheBaseFolder) {
    char path[600];
    // The base folder is given with its trailing slash, and the remaining parts are joined with
    // plat::kSep.
    VersionFilePath("/base/", "clicker", path, sizeof path);
    EXPECT_EQ(std::string(path), std::string("/base/Scripts") + plat::kSep + "download" + plat::kSep + "clicker" +
                                     plat::kSep + "cvversion.txt");
    RepositoryFolder("/base/", "tool", path, sizeof path);
    EXPECT_EQ(std::string(path), std::string("/base/Scripts") + plat::kSep + "Github" + plat::kSep + "tool-master");
}

TEST(LinkFile, HoldsTheAddressAsTypedInsideTheRepositoryFolder) {
    TestFolder folder;
    std::string repository = folder.Path("tool-master");
    ASSERT_TRUE(plat::MakeFolder(repository.c_str()));
    // The trailing space must survive, because the address is stored exactly as typed.
    const char* address = "https://github.com/someone/tool ";
    ASSERT_TRUE(WriteLinkFile(repository.c_str(), "tool", address));
    EXPECT_EQ(ReadBytes(repository + plat::kSep + "tool_git.txt"), address);
}

// --- new scripts ----------------------------------------------------------------------------

TEST(NewScriptName, AddsPyUnlessTheNameHasADot) {
    // A dot anywhere keeps the name as typed. An empty name becomes "test" + random mod 32767 +
    // ".py": 32767 gives test0, and 40000 gives test7233.
    const struct {
        const char* typed;
        unsigned random;
        const char* name;
    } cases[] = {{"tool", 0, "tool.py"},  {"notes.txt", 0, "notes.txt"}, {"a.b.c", 0, "a.b.c"},
                 {"", 12, "test12.py"}, {"", 32767, "test0.py"},       {"", 40000, "test7233.py"}};
    for (const auto& c : cases) {
        char name[300];
        NewScriptFileName(c.typed, c.random, name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.typed;
    }
}

TEST(NewScript, CopiesTheTemplateUpToByte255OrWritesTheDefault) {
    TestFolder folder;
    std::string templ = folder.Path("template.py");
    // Copying stops before the 0xff byte, so "after the end" must not appear in the new script.
    WriteBytes(templ, "#Description: a frame\nimport tkinter\n\xff" "after the end\n");
    const std::string defaultContent =
#ifdef _WIN32
        "#New Project:\r\nfrom corvane import *";
#else
        "#New Project:\nfrom corvane import *";
#endif
    const struct {
        const char* what;
        std::string templatePath;
        std::string content;
    } cases[] = {
        {"template", templ, "#Description: a frame\nimport tkinter\n"},
        {"missing template", folder.Path("none.py"), defaultContent},
        {"no template", "", defaultContent},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string path = folder.Path(("new" + std::to_string(n++) + ".py").c_str());
        EXPECT_EQ(CreateNewScript(path.c_str(), c.templatePath.empty() ? nullptr : c.templatePath.c_str()),
                  NewScriptResult::kCreated)
            << c.what;
        std::string written = ReadBytes(path);
#ifdef _WIN32
        // On Windows the copied template comes back with CRs, and they are removed before the
        // comparison; the default text already carries the platform's line ends.
        if (c.templatePath == templ) written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
#endif
        EXPECT_EQ(written, c.content) << c.what;
    }
}

TEST(NewScript, LeavesAnExistingFileAlone) {
    TestFolder folder;
    std::string path = folder.Path("taken.py");
    WriteBytes(path, "mine\n");
    // An existing file is reported as kExists and left byte for byte as it was.
    EXPECT_EQ(CreateNewScript(path.c_str(), nullptr), NewScriptResult::kExists);
    EXPECT_EQ(ReadBytes(path), "mine\n");
    std::string inMissingFolder = folder.Path("no/such/folder.py");
    // A path in a folder that does not exist is reported as kCannotCreate.
    EXPECT_EQ(CreateNewScript(inMissingFolder.c_str(), nullptr), NewScriptResult::kCannotCreate);
}

}  // namespace
