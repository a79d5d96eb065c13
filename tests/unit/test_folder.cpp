/*
 * Provides the scratch folders and whole-file helpers the tests share. Each TestFolder is a new
 * folder under scratch in the working folder. Paths inside it are built with plat::ComposePath, so
 * slashes in names become the host separator.
 */
#include "test_folder.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <stdio.h>

#include "platform/platform.h"

TestFolder::TestFolder() {
    // The counter tells apart folders made at the same clock reading.
    static int counter;
    char cwd[1024];
    plat::GetCurrentFolder(cwd, sizeof cwd);
    char name[1200];
    snprintf(name, sizeof name, "%s%cscratch", cwd, plat::kSep);
    plat::MakeFolder(name);
    snprintf(name, sizeof name, "%s%cscratch%c%.0f-%d", cwd, plat::kSep, plat::kSep, plat::ClockMs() * 1000, counter++);
    plat::MakeFolder(name);
    root_ = std::string(name) + plat::kSep;
}

std::string TestFolder::Path(const char* name) const {
    char path[1400];
    plat::ComposePath(path, sizeof path, root_.c_str(), name);
    return path;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    // A file that cannot be opened is skipped without a word, and ReadBytes likewise returns an
    // empty string for a missing file, so the two cases look alike to a test.
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string ReadBytes(const std::string& path) {
    std::string bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    fclose(f);
    return bytes;
}

void MakeReadOnly(const std::string& path) {
#ifdef _WIN32
    // A failed ASSERT here ends only this helper, not the calling test.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY)) << path;
#else
    ASSERT_EQ(chmod(path.c_str(), 0444), 0) << path;
#endif
}
