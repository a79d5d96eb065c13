// POSIX backend: folders and files.
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool GetCurrentFolder(char* out, size_t cap) { return getcwd(out, cap) != nullptr; }

bool SetCurrentFolder(const char* path) { return chdir(path) == 0; }

bool MakeFolder(const char* path) { return mkdir(path, 0777) == 0 || (errno == EEXIST && IsFolder(path)); }

bool IsFolder(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

uint32_t FileCreationStamp(const char* path) {
    // Linux file systems keep no portable creation time; the status-change time
    // is the nearest stable stamp.
    struct stat st;
    if (stat(path, &st) != 0) return 0;
    return static_cast<uint32_t>(st.st_ctime);
}

static bool WriteAll(int fd, const char* data, size_t len) {
    while (len > 0) {
        ssize_t n = write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteFileReplacing(const char* path, const char* data, size_t len, bool /*text*/) {
    char temp[4096];
    if (snprintf(temp, sizeof temp, "%s.new", path) >= static_cast<int>(sizeof temp)) return false;
    // A leftover of an earlier try, or a link planted under the new file's name,
    // goes first (unlink never follows a link); O_EXCL then refuses to follow
    // one planted again in between.
    struct stat old;
    if (lstat(temp, &old) == 0 && !S_ISDIR(old.st_mode)) unlink(temp);
    int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data, len) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp, path) == 0) return true;
    int saved = errno;
    unlink(temp);
    errno = saved;
    return false;
}

}  // namespace plat
