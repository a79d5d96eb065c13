/*
 * Checks three small lookups: a key-name table, the drive picked from an install folder, and how
 * plat::ComposePath joins a base and a relative path.
 */
#include <gtest/gtest.h>

#include "app/key_names.h"
#include "platform/platform.h"
#include "pyenv/interpreter.h"

namespace {

TEST(KeyNameTable, TheLowerCodeWinsAndUnknownNamesGiveZero) {
    KeyNameTable table;
    table.Add("Num 5", 12);
    table.Add("Num 5", 101);  // a later, higher code with the same name
    table.Add("", 7);
    EXPECT_EQ(table.Lookup("Num 5"), 12);
    EXPECT_EQ(table.Lookup(""), 0);
    EXPECT_EQ(table.Lookup("F13"), 0);
    EXPECT_EQ(table.Lookup("num 5"), 0);  // names are compared exactly
}

TEST(InstallDrive, IsTheFirstLetterFromBToY) {
    const struct {
        const char* folder;
        const char* drive;
    } cases[] = {
        {"C:\\Users\\me", "C:"}, {"Z:\\Tools", "T:"}, {"a:\\zeta", "e:"},
        {"/home/me", "h:"},      {"", "C:"},          {"\\\\AZ\\z", "C:"},
    };
    // The first letter from b to y, in either case, is taken and keeps its case. In Z:\Tools the Z
    // is skipped and T is taken; with no such letter, as in the empty path, the result is C:.
    for (const auto& c : cases) {
        char drive[3];
        ComputeInstallDrive(c.folder, drive);
        EXPECT_STREQ(drive, c.drive) << c.folder;
    }
}

TEST(ComposePath, RespellsOnlyTheRelativePart) {
    char path[64];
    plat::ComposePath(path, sizeof path, "base/", "Scripts/Github");
    std::string expected = std::string("base/Scripts") + plat::kSep + "Github";
    EXPECT_EQ(std::string(path), expected);
    char small[8];
    // The base is kept as written while the slash in the relative part becomes kSep; in 8 bytes
    // only abcd, the separator and ef fit before the NUL.
    plat::ComposePath(small, sizeof small, "abc", "d/efgh");
    EXPECT_EQ(std::string(small), std::string("abcd") + plat::kSep + "ef");
}

}  // namespace
