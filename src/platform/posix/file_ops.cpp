// POSIX backend: the script catalogue's file operations.
#include "platform/platform.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool DeleteFileAt(const char* path) { return unlink(path) == 0; }

bool RemoveEmptyFolder(const char* path) { return rmdir(path) == 0; }

bool ReplaceFileContent(const char* path, const char* data, size_t len) {
    // A script kept elsewhere and linked into the tree stays linked: the file
    // the link names is replaced, not the link.
    struct stat link;
    if (lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
        char* target = realpath(path, nullptr);
        if (!target) return false;
        bool written = WriteFileReplacing(target, data, len, false);
        free(target);
        return written;
    }
    return WriteFileReplacing(path, data, len, false);
}

}  // namespace plat
