// POSIX backend: folder enumeration with kind, size and time of every entry,
// and the catalogue's "r+" opening rule.
#include "platform/platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace plat {

static FolderEntry DescribeEntry(int folderFd, const char* name) {
    FolderEntry entry = {};
    entry.name = name;
    entry.isHidden = name[0] == '.';  // host policy: dot files are the hidden ones
    struct stat st;
    if (fstatat(folderFd, name, &st, 0) == 0) {
        entry.isFolder = S_ISDIR(st.st_mode);
        entry.size = entry.isFolder ? 0 : static_cast<uint64_t>(st.st_size);
        entry.modified = st.st_mtime;
    } else if (fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // A link whose target is gone: listed, but with nothing to read.
        entry.modified = st.st_mtime;
    }
    return entry;
}

bool ForEachFolderEntry(const char* folder, FolderVisitor visit, void* context) {
    DIR* dir = opendir(folder);
    if (!dir) return false;
    // Entries are looked up relative to the open folder, never to the current
    // folder, which a visit may change.
    int folderFd = dirfd(dir);
    while (dirent* e = readdir(dir))
        if (!visit(DescribeEntry(folderFd, e->d_name), context)) break;
    closedir(dir);
    return true;
}

FILE* OpenTextForUpdate(const char* path) {
    FILE* file = fopen(path, "r+");
    if (!file) return nullptr;
    // Root may write anything, but a file without write permission is the
    // read-only file of Windows and must not count as openable.
    struct stat st;
    if (fstat(fileno(file), &st) == 0 && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
        fclose(file);
        errno = EACCES;
        return nullptr;
    }
    return file;
}

bool IdentifyFolder(const char* path, FolderIdentity* identity) {
    struct stat st;
    if (stat(path, &st) != 0) return false;
    *identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

}  // namespace plat
