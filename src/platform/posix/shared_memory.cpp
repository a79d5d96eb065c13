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
    // Only this user reads the block: it holds a copy of the settings.
    int fd = shm_open(shmName, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    bool created = fd >= 0;
    if (!created && errno == EEXIST) fd = shm_open(shmName, O_RDWR | O_CLOEXEC, 0);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        block.failure = SharedMemoryFailure::Create;
        block.error = static_cast<uint32_t>(errno);
        if (fd >= 0) close(fd);
        return block;
    }
    // A block someone else made first is not used: they could read it, or cut
    // it short under the mapping.
    if (st.st_uid != geteuid()) {
        block.failure = SharedMemoryFailure::Foreign;
        block.owner = static_cast<uint32_t>(st.st_uid);
        close(fd);
        return block;
    }
    // Size 0 is a block another instance has only just made.
    if (!created && st.st_size != 0 && static_cast<uint64_t>(st.st_size) != size) {
        block.failure = SharedMemoryFailure::WrongSize;
        block.foundSize = static_cast<uint64_t>(st.st_size);
        close(fd);
        return block;
    }
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        block.failure = SharedMemoryFailure::Create;
        block.error = static_cast<uint32_t>(errno);
        close(fd);
        return block;
    }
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
    block.made = created;
    return block;
}

void PerUserObjectName(const char* base, char* out, size_t cap) {
    snprintf(out, cap, "%s-%u", base, static_cast<unsigned>(getuid()));
}

void RemoveSharedMemory(const char* name) {
    char shmName[256];
    snprintf(shmName, sizeof shmName, "/%s", name);
    shm_unlink(shmName);
}

}  // namespace plat
