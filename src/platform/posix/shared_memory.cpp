// POSIX backend: named shared memory. A block named N is /dev/shm/N, which the
// companion Python package opens by that path.
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

SharedMemory CreateSharedMemory(const char* name, size_t size) {
    SharedMemory block;
    char shmName[256];
    snprintf(shmName, sizeof shmName, "/%s", name);
    // Readable and writable by the user's scripts whatever their umask.
    int fd = shm_open(shmName, O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        block.failure = SharedMemoryFailure::Create;
        block.error = static_cast<uint32_t>(errno);
        if (fd >= 0) close(fd);
        return block;
    }
    fchmod(fd, 0666);
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    int mapError = errno;
    close(fd);  // the mapping keeps the block alive
    if (view == MAP_FAILED) {
        block.failure = SharedMemoryFailure::Map;
        block.error = static_cast<uint32_t>(mapError);
        return block;
    }
    block.view = view;
    block.size = size;
    return block;
}

void RemoveSharedMemory(const char* name) {
    char shmName[256];
    snprintf(shmName, sizeof shmName, "/%s", name);
    shm_unlink(shmName);
}

}  // namespace plat
