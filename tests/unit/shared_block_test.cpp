/*
 * Checks the named shared memory block that carries settings to another process. Creating it
 * zeroes any earlier contents, and PublishSettings writes the settings record at a fixed place
 * that a second mapping of the same name can read. On POSIX hosts the block is only taken when it
 * has the right size and belongs to the current user, and it is made private. FormatRunLogs is
 * tested on a zeroed SlotArea: it turns the log text and the named counters into one text and cuts
 * it to fit the buffer it is given.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "exec/shared_block.h"
#include "base/log.h"
#include "platform/platform.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Each run uses a block of its own so that a Corvane running on this machine
// keeps its block.
std::string UniqueBlockName() {
    // The clock in milliseconds times 1000, printed without decimals, gives a name that differs
    // from run to run; each test removes its blocks with RemoveSharedMemory when it is done.
    char name[64];
    snprintf(name, sizeof name, "CorvaneTest%.0f", plat::ClockMs() * 1000);
    return name;
}

TEST(SharedBlock, IsCreatedZeroedAndCarriesTheSettingsAtTheirOffsets) {
    std::string name = UniqueBlockName();
    // Someone wrote into a block of this name before us: creation zeroes it.
    plat::SharedMemory earlier = plat::CreateSharedMemory(name.c_str(), sizeof(SharedBlock));
    ASSERT_NE(earlier.view, nullptr);
    EXPECT_TRUE(earlier.made);  // so its bytes are zero, and nobody clears them
    memset(earlier.view, 0xAB, sizeof(SharedBlock));

    // Must return a view whose every byte is zero, even though the block already held 0xAB
    // everywhere.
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
    // PublishSettings takes only the record, yet the copy appears in the block just made, so
    // CreateSharedBlock has to run before it.
    PublishSettings(settings);
    // The other mapping of the same block sees the copy where the package reads it.
    const unsigned char* seen = static_cast<const unsigned char*>(earlier.view);
    // The settings copy starts 412088 bytes into the block. Within it, the user name, the restart
    // key text, the interpreter path and the restart key code sit at offsets 780, 260, 1430 and
    // 9292. "guest" and "F5" are the values SetSettingsDefaults left in place.
    EXPECT_STREQ(reinterpret_cast<const char*>(seen + 412088 + 780), "guest");
    EXPECT_STREQ(reinterpret_cast<const char*>(seen + 412088 + 260), "F5");
    EXPECT_STREQ(reinterpret_cast<const char*>(seen + 412088 + 1430), "/usr/bin/python3");
    int32_t restartCode;
    // memcpy reads the four bytes without assuming that the offset is aligned for int32_t.
    memcpy(&restartCode, seen + 412088 + 9292, 4);
    EXPECT_EQ(restartCode, 116);
    plat::RemoveSharedMemory(name.c_str());
}

#ifndef _WIN32
// What another account could have left under the name before the program starts.
TEST(SharedBlock, IsTheUsersOwnAndRefusesABlockItDidNotMake) {
    enum Owner { kMe, kOther };
    const struct {
        const char* what;
        bool exists;
        Owner owner;
        off_t size;
        mode_t mode;
        bool used;
        const char* logged;  // in the log line of a refusal
    } cases[] = {
        {"no block yet", false, kMe, 0, 0, true, nullptr},
        {"this user's block", true, kMe, sizeof(SharedBlock), 0600, true, nullptr},
        {"this user's block, left open to others", true, kMe, sizeof(SharedBlock), 0666, true, nullptr},
        {"a block another instance has only just made", true, kMe, 0, 0600, true, nullptr},
        {"a block of another size", true, kMe, 4096, 0600, false, "has 4096 bytes, not 422016"},
        {"a block cut to nothing by another user", true, kOther, 0, 0666, false, "belongs to another user"},
        {"another user's block of the right size", true, kOther, sizeof(SharedBlock), 0666, false,
         "belongs to another user"},
    };
    std::vector<std::string> logged;
    // The sink lambda captures nothing, so it reaches the vector of logged lines through this
    // static pointer.
    static std::vector<std::string>* sink;
    sink = &logged;
    SetLogSink([](const char* text) { sink->push_back(text); });
    // With the mask cleared, a 0600 mode on the result cannot come from the umask, and the 0666
    // cases really are open to others when made.
    mode_t oldMask = umask(0);  // the block is private whatever the umask
    for (const auto& c : cases) {
        std::string name = UniqueBlockName(), path = "/dev/shm/" + name;
        if (c.exists) {
            // O_EXCL makes the setup fail rather than reuse a name that is already present, so
            // each case starts from exactly the state it describes.
            int fd = shm_open(("/" + name).c_str(), O_CREAT | O_EXCL | O_RDWR, c.mode);
            ASSERT_GE(fd, 0) << c.what;
            ASSERT_EQ(ftruncate(fd, c.size), 0) << c.what;
            // Only root can change the owner to another account's ids; for anyone else the case is
            // dropped and its block removed.
            if (c.owner == kOther && fchown(fd, 65534, 65534) != 0) {
                close(fd);
                plat::RemoveSharedMemory(name.c_str());
                continue;  // only root can make a file another user's; the other cases still run
            }
            close(fd);
        }
        logged.clear();
        SharedBlock* block = CreateSharedBlock(name.c_str());
        struct stat st;
        // The block's file under /dev/shm must exist after the call whether the block was used or
        // refused; its mode and size show what was done to it.
        ASSERT_EQ(stat(path.c_str(), &st), 0) << c.what;
        if (c.used) {
            EXPECT_NE(block, nullptr) << c.what;
            // A used block ends at mode 0600 and at the full size, even when it was found open to
            // others or at size zero.
            EXPECT_EQ(st.st_mode & 0777, 0600u) << c.what;
            EXPECT_EQ(st.st_size, static_cast<off_t>(sizeof(SharedBlock))) << c.what;
            EXPECT_TRUE(logged.empty()) << c.what;
        } else {
            EXPECT_EQ(block, nullptr) << c.what;
            EXPECT_EQ(st.st_size, c.size) << c.what << ": a refused block is left as it was";
            // A refusal writes exactly one log line, naming the block and the reason, such as a
            // size of 4096 bytes.
            ASSERT_EQ(logged.size(), 1u) << c.what;
            EXPECT_NE(logged[0].find(name), std::string::npos) << logged[0];
            EXPECT_NE(logged[0].find(c.logged), std::string::npos) << logged[0];
        }
        plat::RemoveSharedMemory(name.c_str());
    }
    umask(oldMask);
    // Clears the sink so that later tests do not write into the vector of this finished test.
    SetLogSink(nullptr);
}
#endif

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

// The expected text is CR LF and LOGFILE: with the log bytes, then one CR LF F: line per counter,
// starting at entry 1 and stopping at the first empty name. In the first case entry 0 is skipped,
// "f" is shown, and the empty name at entry 2 hides "after the end".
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
            // strncpy with the field's full size leaves no NUL when the name fills the field, as
            // the 52-character name does, so the formatter has to stop at the field's end.
            strncpy(area.counters[k].name, c.counters[k].name, sizeof area.counters[k].name);
            // Counts are stored unsigned but shown as signed: 4294967295 appears as -1.
            area.counters[k].count = c.counters[k].count;
        }
        // The buffer is larger than kRunLogsTextLimit and filled with '#', so the check on out[n]
        // proves that a NUL was written right after the returned length.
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
    // With 21 bytes, 20 characters fit before the NUL: the 10 of CR LF and LOGFILE:, and 10 of the
    // 100 q's. The returned length counts what was written, not what the full text would need.
    EXPECT_EQ(FormatRunLogs(area, out, sizeof out), 20u);
    EXPECT_EQ(std::string(out), "\r\nLOGFILE:" + std::string(10, 'q'));
}

}  // namespace
