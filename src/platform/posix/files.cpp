// POSIX backend: folders and files.
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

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

// Makes a new file beside path under a name nothing else has: O_EXCL refuses
// whatever stands at the name, a planted link included (O_NOFOLLOW refuses a
// link as well). The name begins with a point, so listings leave it out.
// Returns the descriptor, or -1 with errno set.
static int CreateSibling(const char* path, mode_t mode, char* temp, size_t cap) {
    const char* slash = strrchr(path, '/');
    int folderLength = slash ? static_cast<int>(slash - path + 1) : 0;
    static std::atomic<unsigned> counter;
    for (int attempt = 0; attempt < 64; attempt++) {
        uint64_t tag = 0;
        if (getrandom(&tag, sizeof tag, 0) != static_cast<ssize_t>(sizeof tag))
            tag = (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(ClockMs() * 1000) ^ ++counter;
        if (snprintf(temp, cap, "%.*s.cvsave-%016llx", folderLength, path, static_cast<unsigned long long>(tag)) >=
            static_cast<int>(cap)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Makes the rename itself last: the folder's entry is written to disk.
static void SyncFolderOf(const char* path) {
    const char* slash = strrchr(path, '/');
    std::string folder = slash ? std::string(path, static_cast<size_t>(slash - path + 1)) : std::string(".");
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The new file takes the old one's permissions (and owner, where that is
// allowed); a file made anew gets newMode less the umask.
static bool WriteReplacing(const char* path, const char* data, size_t len, mode_t newMode) {
    struct stat old;
    bool replacing = lstat(path, &old) == 0 && S_ISREG(old.st_mode);
    char temp[4096];
    int fd = CreateSibling(path, replacing ? 0600 : newMode, temp, sizeof temp);
    if (fd < 0) return false;
    bool ok = true;
    if (replacing) {
        if (old.st_uid != geteuid() || old.st_gid != getegid()) (void)!fchown(fd, old.st_uid, old.st_gid);
        ok = fchmod(fd, old.st_mode & 0777) == 0;
    }
    ok = ok && WriteAll(fd, data, len) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp, path) == 0) {
        SyncFolderOf(path);
        return true;
    }
    int saved = errno;
    unlink(temp);
    errno = saved;
    return false;
}

bool WriteFileReplacing(const char* path, const char* data, size_t len, bool /*text*/) {
    return WriteReplacing(path, data, len, 0666);
}

bool WritePrivateFileReplacing(const char* path, const char* data, size_t len, bool /*text*/) {
    return WriteReplacing(path, data, len, 0600);
}

}  // namespace plat
