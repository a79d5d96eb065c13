// POSIX backend: the script catalogue's file operations.
#include "platform/platform.h"

#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool DeleteFileAt(const char* path) { return unlink(path) == 0; }

bool RemoveEmptyFolder(const char* path) { return rmdir(path) == 0; }

bool ReplaceFileContent(const char* path, const char* data, size_t len) {
    struct stat old;
    bool hadMode = stat(path, &old) == 0;
    if (!WriteFileReplacing(path, data, len, false)) return false;
    // The new file was made with default permissions: an executable script stays one.
    if (hadMode) chmod(path, old.st_mode & 07777);
    return true;
}

}  // namespace plat
