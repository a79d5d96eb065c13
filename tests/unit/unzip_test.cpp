/*
 * Tests UnpackArchive, which extracts a zip archive into a target folder and fills an UnpackReport
 * with the count of files written, the refused entries and a problem text. Each case builds its
 * archive in memory with MakeZip and unpacks it through Unpack. Entries that lead outside the
 * target, or through a link, are refused one by one while the rest is written; a damaged archive
 * writes no file at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "catalogue/unzip.h"
#include "platform/platform.h"
#include "test_folder.h"
#include "zip_maker.h"

namespace {

struct Unpacked {
    bool ok;
    UnpackReport report;
};

// Writes the archive to a.zip in the test's folder and unpacks it into out there; the unpack
// creates out when it does not exist.
Unpacked Unpack(const TestFolder& folder, const std::string& zip) {
    WriteBytes(folder.Path("a.zip"), zip);
    Unpacked u;
    u.ok = UnpackArchive(folder.Path("a.zip").c_str(), folder.Path("out").c_str(), &u.report);
    return u;
}

TEST(Unzip, StoredAndDeflatedEntriesLandInTheirFolders) {
    TestFolder folder;
    std::string big(200000, 'q');
    Unpacked u = Unpack(folder, MakeZip({{"demo/", ""},
                                         {"demo/demo.py", "print('hi')\n"},
                                         {"demo/data/big.txt", big, false},
                                         {"demo/empty.txt", ""}}));
    ASSERT_TRUE(u.ok) << u.report.problem;
    // The folder entry demo/ is not counted but the empty file is, which gives 3.
    EXPECT_EQ(u.report.filesWritten, 3);
    EXPECT_TRUE(u.report.refused.empty());
    EXPECT_EQ(ReadBytes(folder.Path("out/demo/demo.py")), "print('hi')\n");
    EXPECT_EQ(ReadBytes(folder.Path("out/demo/data/big.txt")), big);
    EXPECT_TRUE(plat::CanReadFile(folder.Path("out/demo/empty.txt").c_str()));
}

TEST(Unzip, OverwritesFilesAlreadyThere) {
    TestFolder folder;
    plat::MakeFolder(folder.Path("out").c_str());
    WriteBytes(folder.Path("out/x.py"), "old old old");
    Unpacked u = Unpack(folder, MakeZip({{"x.py", "new"}}));
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(ReadBytes(folder.Path("out/x.py")), "new");
}

// Each unsafe entry is refused; the safe one beside it is still written, and
// nothing appears outside the target folder.
TEST(Unzip, EntriesThatWouldLeaveTheFolderAreRefused) {
    struct Case {
        const char* name;
        bool link;
    } cases[] = {
        {"../escaped.txt", false},          {"demo/../../escaped.txt", false}, {"/tmp/corvane-abs.txt", false},
        {"C:/escaped.txt", false},          {"demo\\..\\..\\escaped.txt", false}, {"link-out", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        // The unsafe entry comes first, so refusing it must not stop the safe one after it; for
        // link-out the entry is marked as a link and carries /etc as its content.
        Unpacked u = Unpack(folder, MakeZip({{c.name, c.link ? "/etc" : "bad", true, c.link}, {"ok.txt", "fine"}}));
        EXPECT_TRUE(u.ok) << u.report.problem;
        ASSERT_EQ(u.report.refused.size(), 1u);
        EXPECT_EQ(u.report.filesWritten, 1);
        EXPECT_EQ(ReadBytes(folder.Path("out/ok.txt")), "fine");
        EXPECT_FALSE(plat::CanReadFile(folder.Path("escaped.txt").c_str()));
        EXPECT_FALSE(plat::IsSymbolicLink(folder.Path("out/link-out").c_str()));
    }
    // The absolute case would write outside every test folder, so it is checked at its absolute
    // path once all the cases have run.
    EXPECT_FALSE(plat::CanReadFile("/tmp/corvane-abs.txt"));
}

#ifndef _WIN32
// A folder on disk that is a link would carry the write elsewhere.
TEST(Unzip, AFolderThatIsALinkOnDiskIsNotWrittenThrough) {
    TestFolder folder;
    plat::MakeFolder(folder.Path("out").c_str());
    plat::MakeFolder(folder.Path("elsewhere").c_str());
    // out/sub is a link to a sibling folder, so an entry under sub/ would land in elsewhere if the
    // path were followed.
    ASSERT_EQ(symlink(folder.Path("elsewhere").c_str(), folder.Path("out/sub").c_str()), 0);
    Unpacked u = Unpack(folder, MakeZip({{"sub/planted.txt", "x"}}));
    EXPECT_EQ(u.report.refused.size(), 1u);
    EXPECT_FALSE(plat::CanReadFile(folder.Path("elsewhere/planted.txt").c_str()));
}
#endif

// A damaged archive writes nothing at all, not even its good entries.
TEST(Unzip, DamagedArchivesWriteNothing) {
    std::string good = MakeZip({{"first.txt", "one"}, {"second.txt", std::string(5000, 'z')}});
    // Halving the archive cuts off its end; in flipped, one byte of the second entry's content
    // changes, so its stored checksum no longer matches.
    std::string truncated = good.substr(0, good.size() / 2);
    std::string flipped = MakeZip({{"first.txt", "one", false}, {"second.txt", "two", false}});
    flipped[flipped.find("two")] = 'T';
    struct Case {
        const char* label;
        std::string zip;
    } cases[] = {{"truncated", truncated}, {"crc", flipped}, {"not a zip", "just text"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        Unpacked u = Unpack(folder, c.zip);
        EXPECT_FALSE(u.ok);
        EXPECT_FALSE(u.report.problem.empty());
        EXPECT_EQ(u.report.filesWritten, 0);
        // first.txt is whole in the truncated and crc archives, yet it must not be written either.
        EXPECT_FALSE(plat::CanReadFile(folder.Path("out/first.txt").c_str()));
    }
}

TEST(Unzip, AMissingArchiveIsReported) {
    UnpackReport report;
    EXPECT_FALSE(UnpackArchive("no-such-archive.zip", "no-such-out", &report));
    // A missing archive fails with exactly this problem text.
    EXPECT_EQ(report.problem, "the archive cannot be read");
}

}  // namespace
