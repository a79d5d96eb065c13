/*
 * Tests Python interpreter discovery and adoption: turning version text into major.minor, reading
 * versions from DLL names and folder names, the bounded FoundInstalls list, the order of fallback
 * candidates, the platform folder lister, and the search, fallback and check entry points. Those
 * entry points run against a TestFolder laid out like a machine, with the own install folders
 * under "drive" and the program under "base". The InterpreterTest fixture copies and restores
 * g_settings, PATH, PYTHONPATH and the ready and missing flags, because adopting an interpreter
 * writes all of them process-wide. The Windows backend keeps python.exe directly in an install
 * folder, while other hosts use bin/python3. Tests for virtual environments, pyenv, the system bin
 * folder, prefix layouts and launchers run only on non-Windows hosts.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/log.h"
#include "platform/platform.h"
#include "pyenv/interpreter.h"
#include "pyenv/python_versions.h"
#include "test_folder.h"

#ifdef CORVANE_WIN32_BACKEND
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Where this host keeps the interpreter inside an install folder, and its name
// inside a folder named directly. Spelled out here, not taken from the program,
// so that a change of the host policy shows up as a failure.
#ifdef CORVANE_WIN32_BACKEND
const std::string kInInstall = "python.exe";
const std::string kInFolder = "python.exe";
#else
const std::string kInInstall = "bin/python3";
const std::string kInFolder = "python3";
#endif

// Writes bytes to a file of the test folder, making the folders on its way.
void MakeFile(const TestFolder& folder, const std::string& relative, const std::string& bytes = "") {
    // Makes each prefix ending at a slash, outermost first, so "a/b/c" creates "a" and then "a/b"
    // before the file is written; with no bytes given the file is empty.
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
        plat::MakeFolder(folder.Path(relative.substr(0, slash).c_str()).c_str());
    WriteBytes(folder.Path(relative.c_str()), bytes);
}

// A fake interpreter in the program's own folder for a table code.
std::string MakeOwn(const TestFolder& folder, const std::string& code) {
    // For code "39" on a POSIX host this is drive/Python39z/bin/python3, the same "Python<code>z"
    // naming OwnPythonFolder produces.
    std::string relative = "drive/Python" + code + "z/" + kInInstall;
    MakeFile(folder, relative);
    return folder.Path(relative.c_str());
}

// Cuts at the last host separator and drops it; with no separator, rfind yields npos and the whole
// string is returned.
std::string ParentOf(const std::string& path) { return path.substr(0, path.rfind(plat::kSep)); }

// The own folders sit in "drive", the program in "base": apart, as on a machine.
InterpreterPlaces PlacesIn(const TestFolder& folder, const std::string& searchPath = "") {
    // The fields are the root of the own folders, the base folder with its trailing slash, and the
    // PATH-like search text.
    return {folder.Path("drive"), folder.Path("base/"), searchPath};
}

// The interpreter in a folder beside the program, as the search spells it.
std::string BesidePath(const TestFolder& folder, const std::string& name) {
#ifdef CORVANE_WIN32_BACKEND
    return folder.Path("base/") + "\\" + name + "\\python.exe";  // the doubled separator is kept
#else
    // On POSIX hosts the path is built through folder.Path, so no separator is doubled.
    return folder.Path(("base/" + name + "/bin/python3").c_str());
#endif
}

// Turns the first count rows into pairs, so a whole search result compares in one EXPECT_EQ and a
// mismatch prints both lists.
std::vector<std::pair<std::string, std::string>> Entries(const FoundInstalls& found) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < found.count; i++) entries.emplace_back(found.path[i], found.label[i]);
    return entries;
}

#ifndef CORVANE_WIN32_BACKEND
// A prefix as a Python install leaves it: bin/python3.12 with a python3 link
// beside it, and lib/python3.12/site-packages. Returns the python3 path.
std::string MakeFakePrefix(const TestFolder& folder, const std::string& name) {
    // The interpreter file holds bytes so that it is not empty. The relative symlink target
    // resolves inside bin, and a failed symlink is recorded without stopping the test.
    MakeFile(folder, name + "/bin/python3.12", "#!");
    MakeFile(folder, name + "/lib/python3.12/site-packages/marker");
    std::string python3 = folder.Path((name + "/bin/python3").c_str());
    EXPECT_EQ(symlink("python3.12", python3.c_str()), 0);
    return python3;
}
#endif

// Adopting changes process-wide values; each test gets them back as they were.
class InterpreterTest : public ::testing::Test {
protected:
    // Each test starts with no interpreter path, no version and both flags clear. PATH and
    // PYTHONPATH are captured together with whether they were set, so TearDown can put them back.
    void SetUp() override {
        saved_ = g_settings;
        hadPath_ = plat::GetEnv("PATH", path_, sizeof path_);
        hadPythonPath_ = plat::GetEnv("PYTHONPATH", pythonPath_, sizeof pythonPath_);
        SetLogSink([](const char*) {});  // the run environment logs every variable
        g_settings.pypath[0] = 0;
        g_settings.pyversion[0] = 0;
        g_interpreterReady = 0;
        g_interpreterMissing = 0;
    }
    // PYTHONPATH is set back to its saved value, or to an empty value when none was saved; the log
    // sink goes back to its default.
    void TearDown() override {
        SetLogSink(nullptr);
        if (hadPath_) plat::SetEnv("PATH", path_);
        plat::SetEnv("PYTHONPATH", hadPythonPath_ ? pythonPath_ : "");
        g_settings = saved_;
        g_interpreterReady = 0;
        g_interpreterMissing = 0;
    }

private:
    SettingsRecord saved_;
    bool hadPath_ = false, hadPythonPath_ = false;
    char path_[32768], pythonPath_[32768];
};

// Trailing blanks and line ends go, and characters before the first 2, 3 or 4 are skipped. That
// digit is written, then a point, then the rest. "Python310" skips to '3' and gives "3.10". For
// "3.12", the point already present is not doubled.
TEST(VersionText, IsNormalizedToMajorPointMinor) {
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"311", "3.11"},        {"38", "3.8"},     {"3.12", "3.12"},     {"312", "3.12"},
        {"py39", "3.9"},        {"Python310", "3.10"},
        {"3.11\r\n", "3.11"},   {"38 \t \n", "3.8"},                     // line ends and blanks go
        {"10.4", "4."},         // digits before the first 2, 3 or 4 are skipped
        {"3", "3."},            // a point is inserted even when nothing follows
        {"abc", ""},            {"", ""},          {" \r\n", ""},
    };
    for (const auto& c : cases) {
        char version[120];
        NormalizeVersionText(c.given, version, sizeof version);
        EXPECT_STREQ(version, c.kept) << '"' << c.given << '"';
    }
}

// The version is the text between a lower-case "python" and ".dll", kept raw, so "312_d" keeps its
// suffix; "python3.dll" alone gives no version.
TEST(VersionText, FromDllNamesNeedsMoreThanPython3) {
    const struct {
        const char* name;
        const char* version;  // null: the name tells none
    } cases[] = {
        {"python311.dll", "311"}, {"python38.dll", "38"}, {"python3.dll", nullptr},
        {"Python311.dll", nullptr},  // "python" is looked for in lower case only
        {"vcruntime140.dll", nullptr}, {"python312_d.dll", "312_d"},
    };
    for (const auto& c : cases) {
        std::string version = "untouched";
        bool told = VersionFromDllName(c.name, &version);
        EXPECT_EQ(told, c.version != nullptr) << c.name;
        if (c.version) {
            EXPECT_EQ(version, c.version) << c.name;
        }
    }
}

// BesideLabel drops the leading "Python", leaving "" for the bare name. FolderTailLabel gives the
// digits of the last backslash component ("Py310" gives "310"), or the whole text when it has no
// digits.
TEST(InstallLabels, BesideAndListedFolders) {
    EXPECT_EQ(BesideLabel("Python311"), "311");
    EXPECT_EQ(BesideLabel("Python"), "");
    EXPECT_EQ(FolderTailLabel("D:\\Tools\\Py310"), "310");
    EXPECT_EQ(FolderTailLabel("Py"), "Py");

    // TrimLineEnd removes spaces, tabs, CR and LF from the end, and a line of only blanks becomes
    // empty.
    char line[] = "D:\\Tools\\Py310 \t\r\n";
    TrimLineEnd(line);
    EXPECT_STREQ(line, "D:\\Tools\\Py310");
    char blank[] = "  \r\n";
    TrimLineEnd(blank);  // stops at the start of the line
    EXPECT_STREQ(blank, "");
}

// Add refuses an exact duplicate path (case-sensitive), a path of kFoundInstallTextWidth
// characters that would not fit with its terminator, and any entry past capacity. Rows 0 and 1
// hold "a" and "A", so "p" + i lands at row i - 1 and row 7 holds "p8".
TEST(FoundInstalls, KeepsDistinctPathsThatFitWholeUpToItsCapacity) {
    FoundInstalls found;
    found.Clear();
    EXPECT_TRUE(found.Add("a", "1"));
    EXPECT_FALSE(found.Add("a", "other label"));  // exact text: already listed
    EXPECT_TRUE(found.Add("A", "2"));             // case counts
    EXPECT_FALSE(found.Add(std::string(kFoundInstallTextWidth, 'x').c_str(), "cut"));
    for (int i = 3; i <= kFoundInstallsCapacity + 2; i++)
        found.Add(("p" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    ASSERT_EQ(found.count, kFoundInstallsCapacity);
    EXPECT_FALSE(found.Add("one more", "x"));
    EXPECT_STREQ(found.path[7], "p8");
    EXPECT_STREQ(found.label[7], "8");
    EXPECT_STREQ(found.label[1], "2");
}

// The base folder's Python311 is tried first, then the own folders for 38, 37, 34, 314 and 313;
// other table rows are never probed. Candidates use the host separator throughout, which is why
// the '/' in kInInstall is replaced.
TEST(FallbackOrder, BaseFolderFirstThenOwnFoldersFrom38DownTo313) {
    InterpreterPlaces places = {"R", std::string("B") + plat::kSep, ""};
    std::vector<InterpreterCandidate> candidates = OwnInterpreterCandidates(places);
    std::string inInstall = kInInstall;
    std::replace(inInstall.begin(), inInstall.end(), '/', plat::kSep);
    std::vector<std::pair<std::string, std::string>> expected = {
        {std::string("B") + plat::kSep + "Python311" + plat::kSep + inInstall, "311"}};
    for (const char* code : {"38", "37", "34", "314", "313"})
        expected.push_back({std::string("R") + plat::kSep + "Python" + code + "z" + plat::kSep + inInstall, code});
    std::vector<std::pair<std::string, std::string>> actual;
    for (const InterpreterCandidate& c : candidates) actual.emplace_back(c.path, c.versionText);
    EXPECT_EQ(actual, expected);
}

#ifndef CORVANE_WIN32_BACKEND
// Empty entries and relative ones ("bin", ".") are skipped. The trailing slash of "/usr/bin/" does
// not double the separator, and PATH candidates carry no version text.
TEST(FallbackOrder, PathFoldersInOrderSkippingRelativeOnes) {
    std::vector<InterpreterCandidate> candidates = PathInterpreterCandidates("/usr/local/bin::bin:.:/usr/bin/");
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].path, "/usr/local/bin/python3");
    EXPECT_EQ(candidates[1].path, "/usr/bin/python3");
    EXPECT_EQ(candidates[1].versionText, "");  // the layout tells it
}
#endif

// Folders come first, hidden ones included. Then come files that are not empty, do not start with
// a dot (or, on Windows, carry no hidden attribute) and hold the needle in their name. That gives
// two folders plus a.dll and python311.dll; empty.dll, .dotted.dll and notes.txt are left out.
TEST(FolderLister, FoldersFirstThenVisibleNonEmptyFilesWithTheNeedle) {
    TestFolder folder;
    MakeFile(folder, "b_sub/x");
    MakeFile(folder, ".hidden_sub/x");
    MakeFile(folder, "python311.dll", "MZ");
    MakeFile(folder, "a.dll", "MZ");
    MakeFile(folder, "empty.dll");
    MakeFile(folder, ".dotted.dll", "MZ");
    MakeFile(folder, "notes.txt", "text");
#ifdef CORVANE_WIN32_BACKEND
    MakeFile(folder, "hidden.dll", "MZ");
    SetFileAttributesA(folder.Path("hidden.dll").c_str(), FILE_ATTRIBUTE_HIDDEN);
#endif
    std::vector<std::string> names;
    ASSERT_EQ(plat::ListFolder(folder.Root().c_str(), ".dll", 90, &names), 4);
    // Within each group the order is the host's; the groups' order is fixed.
    std::sort(names.begin(), names.begin() + 2);
    std::sort(names.begin() + 2, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden_sub", "b_sub", "a.dll", "python311.dll"}));

    // With no needle notes.txt is listed too. A limit of 3 keeps both folders and one DLL. A
    // missing folder gives -1 and an emptied list.
    EXPECT_EQ(plat::ListFolder(folder.Root().c_str(), nullptr, 90, &names), 5);  // notes.txt too
    EXPECT_EQ(plat::ListFolder(folder.Root().c_str(), ".dll", 3, &names), 3);
    EXPECT_NE(names[2].find(".dll"), std::string::npos);
    EXPECT_EQ(plat::ListFolder(folder.Path("missing").c_str(), nullptr, 90, &names), -1);
    EXPECT_TRUE(names.empty());
}

TEST(FolderLister, ExistsMeansAFileThatOpensForReading) {
    TestFolder folder;
    MakeFile(folder, "sub/empty");
    EXPECT_TRUE(plat::CanReadFile(folder.Path("sub/empty").c_str()));
    EXPECT_FALSE(plat::CanReadFile(folder.Path("sub").c_str()));
    EXPECT_FALSE(plat::CanReadFile(folder.Path("sub/missing").c_str()));
}

// "py39\r\n" is normalized to "3.9", the interpreter folder is the parent with a trailing
// separator, and that folder is placed at the very start of PATH.
TEST_F(InterpreterTest, AdoptSetsPathVersionFolderAndTheRunEnvironment) {
    TestFolder folder;
    std::string python = MakeOwn(folder, "39");
    AdoptInterpreter(python.c_str(), "py39\r\n");
    EXPECT_EQ(std::string(g_settings.pypath), python);
    EXPECT_STREQ(g_settings.pyversion, "3.9");
    EXPECT_EQ(std::string(InterpreterFolder()), ParentOf(python) + plat::kSep);
    EXPECT_EQ(g_interpreterReady.load(), 1);
    char path[32768];
    ASSERT_TRUE(plat::GetEnv("PATH", path, sizeof path));
    EXPECT_EQ(std::string(path).rfind(InterpreterFolder(), 0), 0u) << path;  // children find it first
}

// The search lists own folders in table order with dotted versions. It then adds folders beside
// the program whose names start with "Python" and that hold an interpreter, labelled by
// BesideLabel. Last come the lines of base/settings/pythoninstalls.txt, trimmed, with blank lines,
// paths already found, duplicates and folders without an interpreter dropped, labelled by
// FolderTailLabel. That makes 5 entries.
TEST_F(InterpreterTest, SearchFindsOwnBesideAndListedFoldersOnceEach) {
    TestFolder folder;
    std::string own313 = MakeOwn(folder, "313"), own38 = MakeOwn(folder, "38"), own311 = MakeOwn(folder, "311");
    MakeFile(folder, "base/Python310/" + kInInstall);
    MakeFile(folder, "base/Python39/readme.txt", "no interpreter here");
    MakeFile(folder, "base/Tools/" + kInInstall);  // no "Python" in its name
    MakeFile(folder, "tools/Py309/" + kInFolder);
    std::string listed = folder.Path(("tools/Py309/" + kInFolder).c_str());
    MakeFile(folder, "base/settings/pythoninstalls.txt",
             folder.Path("tools/Py309") + "\r\n" +
                 "   \r\n"
                 "\n" +
                 ParentOf(own38) + "\r\n" +                    // found in the own folders already
                 folder.Path("tools/Py309") + " \t\n" +        // a duplicate with trailing blanks
                 folder.Path("tools/nothing") + "\r\n");       // holds no interpreter

    FoundInstalls found;
    EXPECT_EQ(SearchInstallsIn(PlacesIn(folder), &found), 5);
    std::vector<std::pair<std::string, std::string>> expected = {
        {own313, "3.13"}, {own38, "3.8"}, {own311, "3.11"},  // table order
        {BesidePath(folder, "Python310"), "310"},
        {listed, "309"},
    };
    EXPECT_EQ(Entries(found), expected);
}

TEST_F(InterpreterTest, SearchWithoutAListFileEndsAfterTheFoldersBesideTheProgram) {
    TestFolder folder;
    std::string own37 = MakeOwn(folder, "37");
    FoundInstalls found;
    // The return value is the number of entries found.
    EXPECT_EQ(SearchInstallsIn(PlacesIn(folder), &found), 1);
    EXPECT_EQ(Entries(found), (std::vector<std::pair<std::string, std::string>>{{own37, "3.7"}}));
}

TEST_F(InterpreterTest, SearchStopsWhenTheListIsFull) {
    TestFolder folder;
    std::vector<std::string> own;
    // One own folder for every table row except the sentinel, plus a beside folder and
    // kFoundInstallsCapacity distinct listed folders named Py310, Py311 and so on.
    for (int row = 0; row < kPythonVersionRows - 1; row++) own.push_back(MakeOwn(folder, kPythonVersions[row].code));
    MakeFile(folder, "base/Python310/" + kInInstall);
    std::string listed;
    for (int i = 0; i < kFoundInstallsCapacity; i++) {  // more than the list holds on any host
        std::string tools = "tools/Py3" + std::to_string(10 + i);
        MakeFile(folder, tools + "/" + kInFolder);
        listed += folder.Path(tools.c_str()) + "\n";
    }
    MakeFile(folder, "base/settings/pythoninstalls.txt", listed);
    FoundInstalls found;
    // The search stops at capacity, and the leading rows are the own folders with the table's own
    // version text.
    EXPECT_EQ(SearchInstallsIn(PlacesIn(folder), &found), kFoundInstallsCapacity);
    for (int i = 0; i < kFoundInstallsCapacity && i < static_cast<int>(own.size()); i++) {
        EXPECT_EQ(found.path[i], own[i]);
        EXPECT_STREQ(found.label[i], kPythonVersions[i].version);
    }
}

#ifndef CORVANE_WIN32_BACKEND
// A Linux user expects the virtual environments of the base folder, pyenv's
// versions and the system's pythonX.Y in the list too.
TEST_F(InterpreterTest, SearchFindsVirtualEnvironmentsPyenvAndSystemVersions) {
    // A base subfolder counts as a virtual environment only when it holds pyvenv.cfg. pyenv
    // contributes versions/<name>/bin/python3. From the system folder only python3.9 is listed,
    // not its -config script or the bare python3. The order is venv, pyenv, system.
    TestFolder folder;
    MakeFile(folder, "base/work-env/pyvenv.cfg", "home = /usr/bin\n");
    MakeFile(folder, "base/work-env/bin/python3");
    MakeFile(folder, "base/not-an-env/bin/python3");
    MakeFile(folder, "pyenv/versions/3.10.4/bin/python3");
    MakeFile(folder, "usrbin/python3.9", "ELF");
    MakeFile(folder, "usrbin/python3.9-config", "#!/bin/sh");
    MakeFile(folder, "usrbin/python3", "ELF");
    InterpreterPlaces places = PlacesIn(folder);
    places.pyenvRoot = folder.Path("pyenv");
    places.systemBin = folder.Path("usrbin");
    FoundInstalls found;
    SearchInstallsIn(places, &found);
    std::vector<std::string> paths(found.path, found.path + found.count);
    EXPECT_EQ(paths, (std::vector<std::string>{folder.Path("base/work-env/bin/python3"),
                                               folder.Path("pyenv/versions/3.10.4/bin/python3"),
                                               folder.Path("usrbin/python3.9")}));
    EXPECT_NE(std::string(found.label[0]).find("venv"), std::string::npos);
}
#endif

// The first candidate in fallback order that exists is adopted and 1 returned. With none, the
// result is 0, pypath keeps its old text, the version is empty, ready is 0 and missing is 1.
// Setting pypath to "keep-me" and ready to 1 beforehand shows which of them the call overwrites.
TEST_F(InterpreterTest, FallbackTakesTheFirstInItsOrder) {
    const struct {
        std::vector<const char*> present;  // table codes; "base" is the base folder's Python311
        const char* adopted;               // code adopted; null: none found
        const char* version;
    } cases[] = {
        {{"313", "37", "34"}, "37", "3.7"},
        {{"38", "base"}, "base", "3.11"},
        {{"314", "313"}, "314", "3.14"},
        {{"312", "39", "310", "311"}, nullptr, ""},  // rows the fallback does not probe
    };
    for (const auto& c : cases) {
        // A fresh folder per case, so the files of one case cannot satisfy another.
        TestFolder folder;
        std::string adopted;
        for (const char* code : c.present) {
            std::string path;
            if (std::string(code) == "base") {
                MakeFile(folder, "base/Python311/" + kInInstall);
                path = folder.Path(("base/Python311/" + kInInstall).c_str());
            } else {
                path = MakeOwn(folder, code);
            }
            if (c.adopted && std::string(code) == c.adopted) adopted = path;
        }
        snprintf(g_settings.pypath, sizeof g_settings.pypath, "keep-me");
        g_settings.pyversion[0] = 0;
        g_interpreterReady = 1;
        g_interpreterMissing = 0;

        int result = FindFallbackInterpreterIn(PlacesIn(folder));
        std::string label = c.adopted ? c.adopted : "none";
        EXPECT_EQ(result, c.adopted ? 1 : 0) << label;
        EXPECT_EQ(std::string(g_settings.pypath), c.adopted ? adopted : "keep-me") << label;
        EXPECT_STREQ(g_settings.pyversion, c.version) << label;
        EXPECT_EQ(g_interpreterReady.load(), c.adopted ? 1 : 0) << label;
        EXPECT_EQ(g_interpreterMissing.load(), c.adopted ? 0 : 1) << label;
    }
}

TEST_F(InterpreterTest, CheckFallsBackWhenThePathIsGoneAndSaysUknWhenNothingIsFound) {
    TestFolder folder;
    // A stored path that no longer exists triggers the fallback. With nothing found the call still
    // returns 1, keeps the old path, reports "Ukn" and sets missing. Once own34 exists, the same
    // check adopts it as "3.4".
    snprintf(g_settings.pypath, sizeof g_settings.pypath, "%s", folder.Path("gone/python").c_str());
    EXPECT_EQ(CheckInterpreterVersionIn(PlacesIn(folder)), 1);
    EXPECT_EQ(std::string(g_settings.pypath), folder.Path("gone/python"));
    EXPECT_STREQ(g_settings.pyversion, "Ukn");
    EXPECT_EQ(g_interpreterMissing.load(), 1);

    std::string own34 = MakeOwn(folder, "34");
    g_settings.pyversion[0] = 0;
    EXPECT_EQ(CheckInterpreterVersionIn(PlacesIn(folder)), 1);
    EXPECT_EQ(std::string(g_settings.pypath), own34);
    EXPECT_STREQ(g_settings.pyversion, "3.4");
}

TEST_F(InterpreterTest, CheckTellsAnOwnFolderByItsName) {
    TestFolder folder;
    // The version is taken from the "Python38z" folder name alone.
    std::string own38 = MakeOwn(folder, "38");  // beside it neither a DLL nor a lib folder
    snprintf(g_settings.pypath, sizeof g_settings.pypath, "%s", own38.c_str());
    CheckInterpreterVersionIn(PlacesIn(folder));
    EXPECT_STREQ(g_settings.pyversion, "3.8");
    EXPECT_EQ(g_interpreterReady.load(), 1);
}

#ifdef CORVANE_WIN32_BACKEND
// The version comes from a non-empty pythonXY.dll beside the interpreter. python3.dll by itself
// gives "Ukn", and so does an empty python311.dll, because the lister skips empty files.
TEST_F(InterpreterTest, CheckReadsTheVersionFromTheInterpretersDll) {
    const struct {
        std::vector<std::pair<const char*, const char*>> files;  // name, content
        const char* version;
    } cases[] = {
        {{{"python3.dll", "MZ"}, {"python311.dll", "MZ"}}, "3.11"},
        {{{"python3.dll", "MZ"}}, "Ukn"},
        {{{"python311.dll", ""}}, "Ukn"},  // an empty file is not listed
    };
    for (const auto& c : cases) {
        TestFolder folder;
        MakeFile(folder, "Tools/Py/python.exe", "MZ");
        for (const auto& file : c.files) MakeFile(folder, std::string("Tools/Py/") + file.first, file.second);
        snprintf(g_settings.pypath, sizeof g_settings.pypath, "%s", folder.Path("Tools/Py/python.exe").c_str());
        g_settings.pyversion[0] = 0;
        CheckInterpreterVersionIn(PlacesIn(folder));
        EXPECT_STREQ(g_settings.pyversion, c.version) << c.files.size() << " files";
    }
}
#else
// The version comes from lib/python3.12 inside the prefix, and the interpreter folder is the
// prefix's bin with a trailing separator. Without a lib folder or a version in the name, the
// result is "Ukn".
TEST_F(InterpreterTest, CheckReadsTheVersionFromThePrefixLayout) {
    TestFolder folder;
    std::string python3 = MakeFakePrefix(folder, "opt/py");
    snprintf(g_settings.pypath, sizeof g_settings.pypath, "%s", python3.c_str());
    CheckInterpreterVersionIn(PlacesIn(folder));
    EXPECT_STREQ(g_settings.pyversion, "3.12");
    EXPECT_EQ(std::string(InterpreterFolder()), folder.Path("opt/py/bin/"));

    MakeFile(folder, "bare/bin/python3");  // no lib folder, no version in the name
    snprintf(g_settings.pypath, sizeof g_settings.pypath, "%s", folder.Path("bare/bin/python3").c_str());
    g_settings.pyversion[0] = 0;
    CheckInterpreterVersionIn(PlacesIn(folder));
    EXPECT_STREQ(g_settings.pyversion, "Ukn");
}

// PATH is tried after the own folders: "relative" is skipped, the empty folder has no python3, and
// the prefix's bin supplies one, versioned from its layout. Once own37 exists it wins, and the
// search lists both in that order.
TEST_F(InterpreterTest, PathIsTheLastResortAndIsListedWithItsLayoutVersion) {
    TestFolder folder;
    std::string python3 = MakeFakePrefix(folder, "prefix");
    std::string searchPath = "relative:" + folder.Path("empty") + ":" + ParentOf(python3);
    EXPECT_EQ(FindFallbackInterpreterIn(PlacesIn(folder, searchPath)), 1);
    EXPECT_EQ(std::string(g_settings.pypath), python3);
    EXPECT_STREQ(g_settings.pyversion, "3.12");

    std::string own37 = MakeOwn(folder, "37");  // an own folder still comes first
    EXPECT_EQ(FindFallbackInterpreterIn(PlacesIn(folder, searchPath)), 1);
    EXPECT_EQ(std::string(g_settings.pypath), own37);

    FoundInstalls found;
    EXPECT_EQ(SearchInstallsIn(PlacesIn(folder, searchPath), &found), 2);
    EXPECT_EQ(Entries(found),
              (std::vector<std::pair<std::string, std::string>>{{own37, "3.7"}, {python3, "3.12"}}));
}

// A launcher found on PATH is run, and the path it prints replaces it, with the version read from
// the layout beside that path. A launcher that exits with an error is adopted as it is. chmod
// makes both scripts executable so they can run.
TEST_F(InterpreterTest, ALauncherOnPathIsReplacedByTheInterpreterItStandsFor) {
    TestFolder folder;
    std::string python3 = MakeFakePrefix(folder, "real");
    std::string real = ParentOf(python3) + "/python3.12";
    // A launcher whose own layout tells nothing, as a pyenv shim is.
    MakeFile(folder, "shims/python3", "#!/bin/sh\necho '" + real + "'\n");
    std::string shim = folder.Path("shims/python3");
    ASSERT_EQ(chmod(shim.c_str(), 0755), 0);
    EXPECT_EQ(FindFallbackInterpreterIn(PlacesIn(folder, ParentOf(shim))), 1);
    EXPECT_EQ(std::string(g_settings.pypath), real);
    EXPECT_STREQ(g_settings.pyversion, "3.12");

    // One that does not answer is taken as it is.
    MakeFile(folder, "mute/python3", "#!/bin/sh\nexit 1\n");
    std::string mute = folder.Path("mute/python3");
    ASSERT_EQ(chmod(mute.c_str(), 0755), 0);
    EXPECT_EQ(FindFallbackInterpreterIn(PlacesIn(folder, ParentOf(mute))), 1);
    EXPECT_EQ(std::string(g_settings.pypath), mute);
}
#endif

}  // namespace
