#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_behaviours.h"
#include "exec/error_recognition.h"
#include "exec/run_command.h"
#include "platform/command_line.h"
#include "platform/platform.h"
#include "pyenv/run_environment.h"

namespace {

TEST(RunOptions, FollowTheFileName) {
    const struct {
        const char* path;
        std::vector<std::string> options;
    } cases[] = {
        {"/s/tool.py", {"-u", "-W", "ignore", "/s/tool.py"}},
        {"/s/cached.pyc", {"-u", "-W", "ignore", "/s/cached.pyc"}},
        {"/s/requirements.txt", {"-m", "pip", "install", "-r", "/s/requirements.txt"}},
        {"/s/requirements.txt.old", {"-m", "pip", "install", "-r", "/s/requirements.txt.old"}},
        {"/s/SHOUT.PY", {"/libs/qv_runccode.py", "/s/SHOUT.PY"}},
        {"/s/noextension", {"/libs/qv_runccode.py", "/s/noextension"}},
        {"/s/x.py.bak", {"/libs/qv_runccode.py", "/s/x.py.bak"}},
        {"C:\\s\\main.c", {"/libs/qv_runccode.py", "C:\\s\\main.c"}},
    };
    for (const auto& c : cases) EXPECT_EQ(RunOptionWords(c.path, "/libs/"), c.options) << c.path;
    EXPECT_EQ(DebuggerWords("py", "/libs/", "/s/t.py"),
              (std::vector<std::string>{"py", "-u", "-W", "ignore", "/libs/qv_debugger.py", "/s/t.py"}));
}

TEST(RunOptions, EveryWordSurvivesTheCommandLineRoundTrip) {
    for (const std::string& path : AwkwardPaths()) {
        std::vector<std::string> words = PlainScriptWords("C:\\Py thon\\python.exe", path.c_str());
        std::string line = JoinCommandLine(words);
        EXPECT_EQ(SplitCommandLine(line.c_str()), words) << line;
    }
}

TEST(ErrorRecognition, OffersTheMissingPackage) {
    const struct {
        const char* chunk;
        const char* label;
        const char* package;  // nullptr: nothing offered
    } cases[] = {
        {"ModuleNotFoundError: No module named 'cv2'\n", "t.py", "cv2"},
        {"No module named 'pkg.sub' here", "t.py", "pkg.sub"},
        {"No module named pkg", "t.py", nullptr},
        {"No module named ''", "t.py", nullptr},
        {"No module named 'cv2'", "qv_libraryhelp.py", nullptr},
        {"pytesseract.TesseractNotFoundError: tesseract is not installed", "t.py", "pytesseract"},
        {"all is well", "t.py", nullptr},
    };
    for (const auto& c : cases) {
        char package[kModuleNameCapacity];
        bool offered = PackageToOffer(c.chunk, c.label, package, sizeof package);
        EXPECT_EQ(offered, c.package != nullptr) << c.chunk;
        if (c.package) {
            EXPECT_STREQ(package, c.package) << c.chunk;
        }
    }
}

// Host-spelled text: "/" and ":" become the host's separators.
std::string Host(const char* text) {
    std::string s(text);
    for (char& ch : s) {
        if (ch == '/') ch = plat::kSep;
        else if (ch == ':') ch = plat::kListSep;
    }
    return s;
}

// An interpreter laid out as on Windows under root ("/py").
plat::InterpreterLayout LayoutUnder(const std::string& root) {
    plat::InterpreterLayout layout = {};
    snprintf(layout.folder, sizeof layout.folder, "%s", Host((root + "/").c_str()).c_str());
    snprintf(layout.scripts, sizeof layout.scripts, "%s", Host((root + "/Scripts/").c_str()).c_str());
    snprintf(layout.lib, sizeof layout.lib, "%s", Host((root + "/Lib").c_str()).c_str());
    snprintf(layout.sitePackages, sizeof layout.sitePackages, "%s", Host((root + "/Lib/site-packages").c_str()).c_str());
    return layout;
}

TEST(RunEnvironment, KeepsOldPathEntriesWithoutPythonOnce) {
    plat::InterpreterLayout layout = LayoutUnder("/py");
    PathMemory memory;
    // The interpreter's own library folders hold no programs: they stay off PATH.
    std::string head = Host("/py/:/py/Scripts/:/base/Scripts/libs/:");

    RunEnvironment first = BuildRunEnvironment(layout, Host("/base/").c_str(),
                                               Host("X:/Y/Python311/::/usr/bin:/bin:/usr/bin:Z").c_str(), "", memory);
    // Pythons and empty entries drop out, a repeated entry is kept once, and
    // one that is part of another (/bin in /usr/bin) is still its own entry.
    EXPECT_EQ(first.path, head + Host("X:/usr/bin:/bin:Z:"));

    // The next call reads back what the first set: the old head is not kept
    // behind the new one, and nothing is added twice.
    RunEnvironment second = BuildRunEnvironment(layout, Host("/base/").c_str(),
                                                (first.path + Host("/tools:Z")).c_str(), first.pythonPath.c_str(), memory);
    EXPECT_EQ(second.path, head + Host("X:/usr/bin:/bin:Z:/tools:"));

    // Another interpreter: none of the first one's folders stay on PATH.
    RunEnvironment third = BuildRunEnvironment(LayoutUnder("/other"), Host("/base/").c_str(), second.path.c_str(),
                                               second.pythonPath.c_str(), memory);
    EXPECT_EQ(third.path, Host("/other/:/other/Scripts/:/base/Scripts/libs/:") + Host("X:/usr/bin:/bin:Z:/tools:"));
}

// PYTHONPATH names what an interpreter cannot find by itself, and nothing of
// the interpreter's own: another Python started by a script would import it.
TEST(RunEnvironment, PythonPathHoldsTheProgramsLibsAndTheUsersOwnEntriesOnly) {
    struct Case {
        const char* user;      // PYTHONPATH when the program started
        const char* expected;  // after the Scripts/libs entry
    } cases[] = {
        {"", ""},
        {"/home/u/mods", "/home/u/mods:"},
        {"/a::/b:/a:", "/a:/b:"},                       // empty and repeated entries once
        {"/base/Scripts/libs:/c", "/c:"},               // the program's own entry is not doubled
        {"/base/Scripts/libs/:/c", "/c:"},
    };
    for (const Case& c : cases) {
        PathMemory memory;
        std::string libs = Host("/base/Scripts/libs:");
        RunEnvironment first = BuildRunEnvironment(LayoutUnder("/py"), Host("/base/").c_str(), "", Host(c.user).c_str(), memory);
        EXPECT_EQ(first.pythonPath, libs + Host(c.expected)) << c.user;
        EXPECT_EQ(first.pythonPath.find(Host("/py")), std::string::npos) << c.user;
        // A second call (the user chose another interpreter) reads back the
        // first call's value and gives the same.
        RunEnvironment second = BuildRunEnvironment(LayoutUnder("/other"), Host("/base/").c_str(), "",
                                                    first.pythonPath.c_str(), memory);
        EXPECT_EQ(second.pythonPath, first.pythonPath) << c.user;
    }
}

}  // namespace
