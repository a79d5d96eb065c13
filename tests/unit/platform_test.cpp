#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "test_folder.h"

namespace {

TEST(WriteFileReplacing, ReplacesTheWholeFile) {
    TestFolder folder;
    std::string path = folder.Path("data.txt");
    WriteBytes(path, "an older and longer content\n");
    ASSERT_TRUE(plat::WriteFileReplacing(path.c_str(), "new\n", 4, false));
    EXPECT_EQ(ReadBytes(path), "new\n");
    EXPECT_EQ(ReadBytes(path + ".new"), "");  // nothing left behind
}

TEST(WriteFileReplacing, TextModeUsesTheHostsLineEnds) {
    TestFolder folder;
    std::string path = folder.Path("lines.txt");
    ASSERT_TRUE(plat::WriteFileReplacing(path.c_str(), "a\nb\n", 4, true));
#ifdef _WIN32
    EXPECT_EQ(ReadBytes(path), "a\r\nb\r\n");
#else
    EXPECT_EQ(ReadBytes(path), "a\nb\n");
#endif
}

TEST(WriteFileReplacing, AFailedWriteKeepsTheOldFile) {
    TestFolder folder;
    std::string path = folder.Path("settings.txt");
    WriteBytes(path, "precious\n");
    // The new file cannot be made: a folder already has its name.
    ASSERT_TRUE(plat::MakeFolder((path + ".new").c_str()));
    EXPECT_FALSE(plat::WriteFileReplacing(path.c_str(), "lost\n", 5, false));
    EXPECT_EQ(ReadBytes(path), "precious\n");
}

TEST(Folders, MakeFolderAcceptsAnExistingFolderButNotAFile) {
    TestFolder folder;
    std::string sub = folder.Path("sub");
    EXPECT_TRUE(plat::MakeFolder(sub.c_str()));
    EXPECT_TRUE(plat::MakeFolder(sub.c_str()));
    EXPECT_TRUE(plat::IsFolder(sub.c_str()));
    std::string file = folder.Path("file");
    WriteBytes(file, "x");
    EXPECT_FALSE(plat::MakeFolder(file.c_str()));
    EXPECT_FALSE(plat::IsFolder(file.c_str()));
}

TEST(Environment, SetThenGet) {
    ASSERT_TRUE(plat::SetEnv("CORVANE_TEST_VALUE", "a=b;c"));
    char value[32];
    ASSERT_TRUE(plat::GetEnv("CORVANE_TEST_VALUE", value, sizeof value));
    EXPECT_STREQ(value, "a=b;c");
    char small[3];
    ASSERT_TRUE(plat::GetEnv("CORVANE_TEST_VALUE", small, sizeof small));
    EXPECT_STREQ(small, "a=");
    EXPECT_FALSE(plat::GetEnv("CORVANE_TEST_UNSET_VALUE", value, sizeof value));
}

}  // namespace
