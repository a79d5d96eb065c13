// POSIX backend: clock, errors, environment.
#include "platform/platform.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace plat {

double ClockMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds merge into milliseconds: tv_sec 2 and tv_nsec 500000 give 2000.5.
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

uint32_t LastError() { return static_cast<uint32_t>(errno); }

bool ErrorText(uint32_t code, char* out, size_t cap) {
    // With no room even for the terminator, nothing is written and the call reports no text.
    if (cap == 0) return false;
    const char* text = strerror(static_cast<int>(code));
    if (!text || !*text) return false;
    snprintf(out, cap, "%s", text);
    return true;
}

bool GetEnv(const char* name, char* out, size_t cap) {
    const char* value = getenv(name);
    if (!value) return false;
    // A zero cap still answers true: the variable is set, though nothing is copied.
    if (cap) snprintf(out, cap, "%s", value);
    return true;
}

// The 1 replaces a value that is already set.
bool SetEnv(const char* name, const char* value) { return setenv(name, value, 1) == 0; }

}  // namespace plat
