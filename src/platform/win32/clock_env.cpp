// Win32 backend: clock, errors, environment.
#include "platform/platform.h"

#include <windows.h>
#include <stdio.h>

namespace plat {

double ClockMs() {
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart * 1000.0 / frequency.QuadPart;
}

uint32_t LastError() { return GetLastError(); }

bool ErrorText(uint32_t code, char* out, size_t cap) {
    if (cap == 0) return false;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), out, static_cast<DWORD>(cap), nullptr);
    return n > 0;
}

bool GetEnv(const char* name, char* out, size_t cap) {
    char probe[1];
    DWORD n = GetEnvironmentVariableA(name, cap ? out : probe, cap ? static_cast<DWORD>(cap) : 1);
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    if (n >= cap && cap) {  // too long: give the cut value, as the POSIX side does
        char* whole = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, n));
        if (!whole) return false;
        GetEnvironmentVariableA(name, whole, n);
        snprintf(out, cap, "%s", whole);
        HeapFree(GetProcessHeap(), 0, whole);
    }
    return true;
}

bool SetEnv(const char* name, const char* value) { return SetEnvironmentVariableA(name, value) != 0; }

}  // namespace plat
