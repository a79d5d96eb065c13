// POSIX backend: a crash dump as text with a backtrace.
#include "platform/platform.h"

#include <execinfo.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace plat {

static void WriteText(int fd, const char* text) {
    size_t len = strlen(text);
    while (len > 0) {
        ssize_t n = write(fd, text, len);
        if (n <= 0) return;
        text += n;
        len -= static_cast<size_t>(n);
    }
}

bool WriteCrashDump(const char* path, const char* description, void* /*exceptionPointers*/) {
    unlink(path);  // anew, and never through a planted link
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    WriteText(fd, description);
    WriteText(fd, "\nBacktrace of the handler:\n");
    fsync(fd);  // the description stays even if the walk below fails
    void* frames[64];
    int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
    return true;
}

}  // namespace plat
