// The window-free rules of the main window: hotkey dispatch, the CPU figure,
// the package filter and the page layout table.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "app/cpu_meter.h"
#include "app/hotkey_poll.h"
#include "pyenv/package_filter.h"
#include "app/page_layout.h"
#include "resources/resource.h"

namespace {

// Runs ticks; each tick is the keys held then ("" none, "d" debug, "r"
// restart, "x" Delete, "-" keys not read), after a press the keyboard hook
// saw since the last tick when it starts with "^" and that key's letter.
// Returns the commands dispatched.
std::vector<int> RunTicks(const std::vector<std::string>& ticks) {
    HotkeyPoll poll;
    std::vector<int> sent;
    for (std::string t : ticks) {
        if (t[0] == '^') {
            poll.Press(t[1] == 'd' ? kHotkeyDebug : t[1] == 'r' ? kHotkeyRestart : kHotkeyDelete);
            t.erase(0, 2);
        }
        KeysDown keys{t.find('d') != std::string::npos, t.find('r') != std::string::npos,
                      t.find('x') != std::string::npos};
        int command = poll.Tick(t == "-" ? nullptr : &keys);
        if (command) sent.push_back(command);
    }
    return sent;
}

TEST(HotkeyPoll, AKeyActsOnceOnTheFirstTickAfterItIsReleased) {
    std::vector<std::string> held(50, "d");  // half a second of 10 ms ticks
    std::vector<std::string> ticks = held;
    ticks.insert(ticks.end(), {"", "", ""});
    EXPECT_EQ(RunTicks(ticks), std::vector<int>{kHotkeyDebug});

    struct Case {
        const char* what;
        std::vector<std::string> ticks;
        std::vector<int> sent;
    };
    const Case cases[] = {
        {"nothing held", {"", "", ""}, {}},
        {"still held", {"r", "r", "r"}, {}},
        {"debug wins over restart", {"dr", ""}, {kHotkeyDebug}},
        {"restart wins over Delete", {"rx", ""}, {kHotkeyRestart}},
        {"two presses act twice", {"r", "", "r", ""}, {kHotkeyRestart, kHotkeyRestart}},
        {"the last key held is sent", {"r", "x", ""}, {kHotkeyDelete}},
        // Released while the keys are not read (window went to the back): the
        // pending command still goes out once.
        {"released unread", {"x", "-", "-"}, {kHotkeyDelete}},
        {"never read", {"-", "-"}, {}},
        {"a tap between two ticks", {"", "^r", "", ""}, {kHotkeyRestart}},
        {"a press then held", {"^dd", "d", "d", ""}, {kHotkeyDebug}},
    };
    for (const Case& c : cases) EXPECT_EQ(RunTicks(c.ticks), c.sent) << c.what;
}

TEST(CpuPercent, IsTheIntervalsCpuTimeSharedOverTheProcessors) {
    // One processor kept busy for a one-second interval, CPU time as work count.
    EXPECT_NEAR(CpuPercent(11.0, 11.0, 10.0, 2, 1000), 50.0, 0.01);
    EXPECT_NEAR(CpuPercent(11.0, 11.0, 10.0, 4, 1000), 25.0, 0.01);
    // Cycles as the work count: 2 s of CPU in 4e9 cycles, 1e9 of them this 2 s interval.
    EXPECT_NEAR(CpuPercent(2.0, 4e9, 3e9, 1, 2000), 25.0, 0.01);
    // An ended process reads as zeros: no division by zero, no negative figure.
    EXPECT_EQ(CpuPercent(0, 0, 5e9, 2, 1000), 0.0f);
    EXPECT_EQ(CpuPercent(3, 3, 3, 0, 1000), 0.0f);
}

const char* const kInventory[] = {"numpy", "Pillow", "pip", "pipx", "", "piphidden"};
const char* Inventory(int i) { return i < 6 ? kInventory[i] : ""; }
const char* Many(int) { return "packagename_of_twenty"; }

TEST(PackageFilter, ListsNamesThatBeginWithTheTextUpToTheFirstEmptyEntry) {
    char out[kPackageFilterResult];
    BuildPackageFilterResult("pip", Inventory, 6, out, sizeof out);
    EXPECT_STREQ(out, "pip, pipx, ");
    BuildPackageFilterResult("", Inventory, 6, out, sizeof out);
    EXPECT_STREQ(out, "numpy, Pillow, pip, pipx, ");
    BuildPackageFilterResult("pip", Inventory, 2, out, sizeof out);  // count limits the walk
    EXPECT_STREQ(out, "");
    // Appending stops once the line passes 500 characters, inside the buffer.
    BuildPackageFilterResult("package", Many, 3000, out, sizeof out);
    EXPECT_GT(strlen(out), 500u);
    EXPECT_LT(strlen(out), 530u);

    char lower[kPackageFilterInput + 1];
    LowerFilterText("PyQt5-Tools", lower, sizeof lower);
    EXPECT_STREQ(lower, "pyqt5-tools");

    char first[64];
    EXPECT_TRUE(FirstPackageOf("pip, pipx, ", first, sizeof first));
    EXPECT_STREQ(first, "pip");
    EXPECT_FALSE(FirstPackageOf("Results", first, sizeof first));
}

TEST(PageLayout, ScriptPageButtonsStackOnTheRightAndTheOutputFillsTheRest) {
    ControlPlacement p[32];
    int n = PlacePageControls(7, 900, 600, 0, 0, p, 32);
    auto find = [&](int id) {
        for (int i = 0; i < n; i++)
            if (p[i].id == id) return p[i];
        return ControlPlacement{0, -1, -1, -1, -1};
    };
    EXPECT_EQ(find(IDC_RESTART).x, 800);
    EXPECT_EQ(find(IDC_LOGS).y, 188);
    ControlPlacement out = find(IDC_OUTPUT);
    EXPECT_EQ(out.x + out.width, 747);  // 7 + (900 - 160): clear of the 150-wide column
    EXPECT_EQ(out.height, 592);
    ControlPlacement imports = find(IDC_IMPORTS_LIST);
    EXPECT_EQ(imports.y + imports.height, 590);
}

}  // namespace
