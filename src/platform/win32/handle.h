// Win32 handles with one owner each, and starting a thread without keeping its
// handle. Header only: the Win32 backend and the window code of both GUI builds
// use it.
#pragma once

#include <windows.h>

namespace plat {

// Owns a handle and closes it once: when the owner goes, or when it is closed
// or given another handle. Null and INVALID_HANDLE_VALUE own nothing.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() { Close(); }
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = other.Release();
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }
    // Gives the handle up without closing it.
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    // Closes the handle now; false when there was none or closing failed.
    bool Close() {
        bool closed = *this && CloseHandle(handle_);
        handle_ = nullptr;
        return closed;
    }

private:
    HANDLE handle_ = nullptr;
};

// Starts work(parameter) on a new thread. Threads that call Win32 are made with
// CreateThread, as Winelib needs. False when no thread could be made; the
// parameter is then still the caller's.
inline bool StartThread(LPTHREAD_START_ROUTINE work, void* parameter) {
    DWORD id = 0;
    return static_cast<bool>(OwnedHandle(CreateThread(nullptr, 0, work, parameter, 0, &id)));
}

}  // namespace plat
