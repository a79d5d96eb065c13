/*
 * Exercises the platform layer against real files and the process environment: replacing a file's
 * whole content, making folders and reading environment variables. The replacement tests judge
 * only from outside, by the content, the mode and the folder listing, so each uses a fresh
 * TestFolder and Names shows whether a save left anything behind. The POSIX-only tests change the
 * file size limit, the SIGXFSZ handler and the umask, and put each back after the calls under
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The names in a folder, "." and ".." left out: what a save leaves behind.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    plat::ForEachFolderEntry(folder.c_str(), [&](const plat::FolderEntry& entry) {
        if (std::string(entry.name) != "." && std::string(entry.name) != "..") names.push_back(entry.name);
        return true;
    });
    return names;
}

TEST(WriteFileReplacing, ReplacesTheWholeFile) {
    TestFolder folder;
    std::string path = folder.Path("data.txt");
    WriteBytes(path, "an older and longer content\n");
    // The last argument false writes the bytes as given. The text-mode test below shows the
    // difference on Windows.
    ASSERT_TRUE(plat::WriteFileReplacing(path.c_str(), "new\n", 4, false));
    EXPECT_EQ(ReadBytes(path), "new\n");
    // One entry only: no temporary or backup file is left beside the replaced one.
    EXPECT_EQ(Names(folder.Root()), std::vector<std::string>{"data.txt"});  // nothing left behind
}

TEST(WriteFileReplacing, TextModeUsesTheHostsLineEnds) {
    TestFolder folder;
    std::string path = folder.Path("lines.txt");
    // In text mode each "\n" is written as "\r\n" on Windows, so the 4 bytes given become 6 on
    // disk.
    ASSERT_TRUE(plat::WriteFileReplacing(path.c_str(), "a\nb\n", 4, true));
#ifdef _WIN32
    EXPECT_EQ(ReadBytes(path), "a\r\nb\r\n");
#else
    EXPECT_EQ(ReadBytes(path), "a\nb\n");
#endif
}

// Whatever stands at a name a save could guess is neither followed nor in the way.
TEST(WriteFileReplacing, ThingsPlantedBesideTheFileNeitherStopNorRedirectASave) {
    enum Plant { kFolder, kLinkToVictim, kDanglingLink };
    const struct {
        const char* what;
        Plant plant;
    } cases[] = {
        {"a folder at the old temporary name", kFolder},
#ifndef _WIN32
        {"a link to another file", kLinkToVictim},
        {"a link to nothing", kDanglingLink},
#endif
    };
    for (const auto& c : cases) {
        TestFolder folder;
        // The plant sits at the save's name plus ".new", a name a save could pick for its
        // temporary file.
        std::string path = folder.Path("settings.txt"), planted = path + ".new", victim = folder.Path("victim");
        WriteBytes(path, "old\n");
        WriteBytes(victim, "keep me\n");
        switch (c.plant) {
            // A folder there would make a save that insists on that exact temporary name fail.
            case kFolder: ASSERT_TRUE(plat::MakeFolder(planted.c_str())); break;
#ifndef _WIN32
            // A save that followed this link would overwrite the victim, which the checks below
            // rule out.
            case kLinkToVictim: ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0); break;
            // A save that followed this link would create "nowhere", which the checks below rule
            // out.
            case kDanglingLink: ASSERT_EQ(symlink(folder.Path("nowhere").c_str(), planted.c_str()), 0); break;
#else
            default: break;
#endif
        }
        EXPECT_TRUE(plat::WriteFileReplacing(path.c_str(), "new\n", 4, false)) << c.what;
        EXPECT_EQ(ReadBytes(path), "new\n") << c.what;
        EXPECT_EQ(ReadBytes(victim), "keep me\n") << c.what;
        EXPECT_FALSE(plat::CanReadFile(folder.Path("nowhere").c_str())) << c.what;
        // Three entries: the save neither removed the plant nor left a temporary of its own.
        EXPECT_EQ(Names(folder.Root()).size(), 3u) << c.what;  // the file, the victim and the plant
    }
}

#ifdef _WIN32
TEST(WriteFileReplacing, AFailedWriteKeepsTheOldFile) {
    TestFolder folder;
    std::string path = folder.Path("settings.txt");
    WriteBytes(path, "precious\n");
    // Another program holds the file open and lets nobody delete it: the replacement is refused.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    bool written = plat::WriteFileReplacing(path.c_str(), "lost\n", 5, false);
    CloseHandle(held);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), "precious\n");
    // The refused replacement left no temporary behind either.
    EXPECT_EQ(Names(folder.Root()), std::vector<std::string>{"settings.txt"});
}
#else
TEST(WriteFileReplacing, AFailedWriteKeepsTheOldFile) {
    TestFolder folder;
    std::string path = folder.Path("settings.txt");
    WriteBytes(path, "precious\n");
    // The disk fills up half way: a file size limit stops the write.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // "lost and more\n" is 14 bytes, so the write passes the 4-byte limit partway through.
    small.rlim_cur = 4;
    // Passing RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
    // makes the write fail with an error instead.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = plat::WriteFileReplacing(path.c_str(), "lost and more\n", 14, false);
    // The limit and handler are put back before the checks, so reading the 9-byte file back is not
    // limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), "precious\n");
    // The partly written temporary was removed.
    EXPECT_EQ(Names(folder.Root()), std::vector<std::string>{"settings.txt"});
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits. A failed
    // stat gives 0, which no case expects, so a missing file fails the comparison.
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A save keeps who may read the file; the settings and histories start private.
TEST(WriteFileReplacing, KeepsTheOldModeAndMakesPrivateFilesPrivate) {
    const struct {
        const char* what;
        mode_t before;  // 0: no file yet
        bool privateFile;
        mode_t after;
    } cases[] = {
        {"a file only its owner reads", 0600, false, 0600},
        {"a private file only its owner reads", 0600, true, 0600},
        {"a file the group reads", 0640, false, 0640},
        {"an executable script", 0750, false, 0750},
        {"a read-only file", 0444, false, 0444},
        {"a file the user opened to others", 0644, true, 0644},
        {"a new file", 0, false, 0644},
        {"a new private file", 0, true, 0600},
    };
    // Fixing the umask at 022 makes a new plain file's expected 0644 independent of the caller's
    // umask. The old mask is restored after the loop.
    mode_t oldMask = umask(022);
    for (const auto& c : cases) {
        TestFolder folder;
        std::string path = folder.Path("settings.txt");
        // chmod after writing sets the exact starting mode, whatever the umask would give.
        if (c.before) {
            WriteBytes(path, "old\n");
            ASSERT_EQ(chmod(path.c_str(), c.before), 0);
        }
        // The private variant changes only a new file's mode (0600 rather than 0644). An existing
        // file keeps its mode either way, even 0644 or a read-only 0444.
        bool written = c.privateFile ? plat::WritePrivateFileReplacing(path.c_str(), "new\n", 4, true)
                                     : plat::WriteFileReplacing(path.c_str(), "new\n", 4, true);
        EXPECT_TRUE(written) << c.what;
        EXPECT_EQ(ReadBytes(path), "new\n") << c.what;
        // The mode is printed in octal on failure to match the table.
        EXPECT_EQ(ModeOf(path), c.after) << c.what << std::oct << " got " << ModeOf(path);
    }
    umask(oldMask);
}

// A script kept elsewhere and linked into the tree: its save goes to the file
// the link names, which keeps its mode, and the link stays a link.
TEST(ReplaceFileContent, WritesThroughALinkedScript) {
    TestFolder folder;
    ASSERT_TRUE(plat::MakeFolder(folder.Path("real").c_str()));
    ASSERT_TRUE(plat::MakeFolder(folder.Path("tree").c_str()));
    std::string real = folder.Path("real/tool.py"), link = folder.Path("tree/tool.py");
    WriteBytes(real, "old\n");
    ASSERT_EQ(chmod(real.c_str(), 0700), 0);
    // The relative target is resolved from the link's own folder, tree.
    ASSERT_EQ(symlink("../real/tool.py", link.c_str()), 0);
    ASSERT_TRUE(plat::ReplaceFileContent(link.c_str(), "new\n", 4));
    struct stat st;
    // lstat looks at the link itself. A save that renamed a new file onto this path would leave a
    // regular file here.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(real), "new\n");
    EXPECT_EQ(ModeOf(real), 0700u);
    // Each folder still holds just its one entry, so no temporary is left beside either the link
    // or the target.
    EXPECT_EQ(Names(folder.Path("real")), std::vector<std::string>{"tool.py"});
    EXPECT_EQ(Names(folder.Path("tree")), std::vector<std::string>{"tool.py"});
}
#endif

TEST(Folders, MakeFolderAcceptsAnExistingFolderButNotAFile) {
    TestFolder folder;
    std::string sub = folder.Path("sub");
    EXPECT_TRUE(plat::MakeFolder(sub.c_str()));
    // A second call on an existing folder still succeeds.
    EXPECT_TRUE(plat::MakeFolder(sub.c_str()));
    EXPECT_TRUE(plat::IsFolder(sub.c_str()));
    std::string file = folder.Path("file");
    WriteBytes(file, "x");
    // A file at the path makes it fail, and the file is not turned into a folder.
    EXPECT_FALSE(plat::MakeFolder(file.c_str()));
    EXPECT_FALSE(plat::IsFolder(file.c_str()));
}

TEST(Environment, SetThenGet) {
    // The value holds '=' and ';' to show that neither splits it.
    ASSERT_TRUE(plat::SetEnv("CORVANE_TEST_VALUE", "a=b;c"));
    char value[32];
    ASSERT_TRUE(plat::GetEnv("CORVANE_TEST_VALUE", value, sizeof value));
    EXPECT_STREQ(value, "a=b;c");
    char small[3];
    // A 3-byte buffer gets the first two characters and a terminator, and the call still reports
    // success.
    ASSERT_TRUE(plat::GetEnv("CORVANE_TEST_VALUE", small, sizeof small));
    EXPECT_STREQ(small, "a=");
    // An unset variable reports false.
    EXPECT_FALSE(plat::GetEnv("CORVANE_TEST_UNSET_VALUE", value, sizeof value));
}

}  // namespace
