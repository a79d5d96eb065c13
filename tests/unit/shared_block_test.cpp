#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "exec/shared_block.h"
#include "platform/platform.h"

namespace {

// Each run uses a block of its own so that a Corvane running on this machine
// keeps its block.
std::string UniqueBlockName() {
    char name[64];
    snprintf(name, sizeof name, "CorvaneTest%.0f", plat::ClockMs() * 1000);
    return name;
}

TEST(SharedBlock, IsCreatedZeroedAndCarriesTheSettingsAtTheirOffsets) {
    std::string name = UniqueBlockName();
    // Someone wrote into a block of this name before us: creation zeroes it.
    plat::SharedMemory earlier = plat::CreateSharedMemory(name.c_str(), sizeof(SharedBlock));
    ASSERT_NE(earlier.view, nullptr);
    memset(earlier.view, 0xAB, sizeof(SharedBlock));

    SharedBlock* block = CreateSharedBlock(name.c_str());
    ASSERT_NE(block, nullptr);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(block);
    size_t nonZero = 0;
    for (size_t i = 0; i < sizeof(SharedBlock); i++) nonZero += bytes[i] != 0;
    EXPECT_EQ(nonZero, 0u);

    SettingsRecord settings = {};
    SetSettingsDefaults(settings);
    snprintf(settings.pypath, sizeof settings.pypath, "/usr/bin/python3");
    settings.restartKeyCode = 116;
    PublishSettings(settings);
    // The other mapping of the same block sees the copy where the package reads it.
    const unsigned char* seen = static_cast<const unsigned char*>(earlier.view);
    EXPECT_STREQ(reinterpret_cast<const char*>(seen + 412088 + 780), "guest");
    EXPECT_STREQ(reinterpret_cast<const char*>(seen + 412088 + 260), "F5");
    EXPECT_STREQ(reinterpret_cast<const char*>(seen + 412088 + 1430), "/usr/bin/python3");
    int32_t restartCode;
    memcpy(&restartCode, seen + 412088 + 9292, 4);
    EXPECT_EQ(restartCode, 116);
    plat::RemoveSharedMemory(name.c_str());
}

struct CounterSpec {
    const char* name;
    uint32_t count;
};

struct RunLogsCase {
    const char* what;
    std::string log;  // written into the field, up to its width, with no NUL of its own
    std::vector<CounterSpec> counters;  // entries 0, 1, ...
    std::string shown;
};

TEST(SharedBlock, LogsShowTheLogTextAndTheCountersFromEntryOne) {
    const std::string full(kSlotLogBytes, 'z');
    const std::string longName(52, 'n');
    const RunLogsCase cases[] = {
        {"log and one counter", "abc", {{"own", 9}, {"f", 2}, {"", 5}, {"after the end", 1}},
         "\r\nLOGFILE:abc\r\nF:f called 2 times"},
        {"nothing written", "", {}, "\r\nLOGFILE:"},
        {"entry 0 is the package's own", "", {{"hidden", 3}}, "\r\nLOGFILE:"},
        {"a log that fills its field ends there", full, {{"", 0}, {"g", 1}},
         "\r\nLOGFILE:" + full + "\r\nF:g called 1 times"},
        {"a name that fills its field ends there", "", {{"", 0}, {longName.c_str(), 4294967295u}},
         "\r\nLOGFILE:\r\nF:" + longName + " called -1 times"},
    };
    for (const RunLogsCase& c : cases) {
        SCOPED_TRACE(c.what);
        SlotArea area;
        memset(&area, 0, sizeof area);
        memcpy(area.logText, c.log.data(), c.log.size());
        for (size_t k = 0; k < c.counters.size(); k++) {
            strncpy(area.counters[k].name, c.counters[k].name, sizeof area.counters[k].name);
            area.counters[k].count = c.counters[k].count;
        }
        std::vector<char> out(kRunLogsTextLimit + 10, '#');
        size_t n = FormatRunLogs(area, out.data(), out.size());
        EXPECT_EQ(std::string(out.data(), n), c.shown);
        EXPECT_EQ(out[n], 0);
    }
}

TEST(SharedBlock, LogsAreCutToTheBufferTheyAreBuiltIn) {
    SlotArea area;
    memset(&area, 0, sizeof area);
    memset(area.logText, 'q', 100);
    char out[21];
    EXPECT_EQ(FormatRunLogs(area, out, sizeof out), 20u);
    EXPECT_EQ(std::string(out), "\r\nLOGFILE:" + std::string(10, 'q'));
}

}  // namespace
