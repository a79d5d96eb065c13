#include <gtest/gtest.h>
#include <string.h>

#include "app/settings.h"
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

}  // namespace
