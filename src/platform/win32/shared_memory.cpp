// Win32 backend: named shared memory on the paging file.
#include "platform/platform.h"
#include "platform/win32/handle.h"

#include <windows.h>
#include <stdio.h>

namespace plat {

SharedMemory CreateSharedMemory(const char* name, size_t size) {
    SharedMemory block;
    uint64_t size64 = size;
    OwnedHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                           static_cast<DWORD>(size64 >> 32), static_cast<DWORD>(size64), name));
    if (!mapping) {
        block.failure = SharedMemoryFailure::Create;
        block.error = GetLastError();
        return block;
    }
    bool made = GetLastError() != ERROR_ALREADY_EXISTS;
    void* view = MapViewOfFile(mapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (!view) {
        block.failure = SharedMemoryFailure::Map;
        block.error = GetLastError();
        return block;
    }
    mapping.Release();  // the mapping handle stays open for the life of the program
    block.view = view;
    block.size = size;
    block.made = made;
    return block;
}

// Names without a "Global\\" prefix are the session's own.
void PerUserObjectName(const char* base, char* out, size_t cap) { snprintf(out, cap, "%s", base); }

// A named mapping goes with its last handle.
void RemoveSharedMemory(const char*) {}

}  // namespace plat
