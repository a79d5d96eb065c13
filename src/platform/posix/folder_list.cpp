// POSIX backend: the existence test of a file.
#include "platform/platform.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool CanReadFile(const char* path) {
    // open() succeeds on a folder too, so the kind is checked on what was opened.
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool file = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    return file;
}

}  // namespace plat
