// POSIX backend: OS version, machine numbers, privilege, crash handler.
#include "platform/platform.h"

#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace plat {

std::string LegacyTextToUtf8(const char* text, size_t length) {
    // Windows-1252's 0x80 to 0x9F; the five bytes it leaves free keep their Latin-1 code.
    static const uint16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                       0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    std::string out;
    for (size_t i = 0; i < length; i++) {
        unsigned code = static_cast<unsigned char>(text[i]);
        if (code >= 0x80 && code < 0xA0) code = kHigh[code - 0x80];
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

double OsMajorVersion() {
    utsname u;
    if (uname(&u) != 0) return 0;
    return atoi(u.release);
}

// Reads "aa:bb:cc:dd:ee:ff" of the first adapter (in name order) that has a
// non-zero hardware address.
static bool FirstAdapterAddress(unsigned char mac[6]) {
    DIR* dir = opendir("/sys/class/net");
    if (!dir) return false;
    char best[256] = "";
    unsigned char bestMac[6] = {};
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        char path[512];
        snprintf(path, sizeof path, "/sys/class/net/%s/address", e->d_name);
        FILE* f = fopen(path, "r");
        if (!f) continue;
        unsigned v[6];
        int n = fscanf(f, "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        fclose(f);
        if (n != 6 || (v[0] | v[1] | v[2] | v[3] | v[4] | v[5]) == 0) continue;
        if (best[0] && strcmp(e->d_name, best) > 0) continue;
        snprintf(best, sizeof best, "%s", e->d_name);
        for (int i = 0; i < 6; i++) bestMac[i] = static_cast<unsigned char>(v[i]);
    }
    closedir(dir);
    if (!best[0]) return false;
    memcpy(mac, bestMac, 6);
    return true;
}

uint32_t MachineNumber() {
    unsigned char mac[6];
    if (!FirstAdapterAddress(mac)) return 0;  // a machine without adapters
    return mac[0] | (mac[1] << 8) | (mac[2] << 16) | (static_cast<uint32_t>(mac[3]) << 24);
}

int32_t HardwareProfileNumber() { return 0; }

void EnableDebugPrivilege() {}

}  // namespace plat

namespace plat {

void PythonLauncherPath(const char* /*installDrive*/, char* out, size_t cap) { snprintf(out, cap, "/usr/bin/python3"); }

int ProcessorCount() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace plat

namespace plat {

// By full path only: a bare name would be looked for along PATH.
void ShellProgram(bool /*powershell*/, char* out, size_t cap) {
    const char* shell = getenv("SHELL");
    snprintf(out, cap, "%s", shell && shell[0] == '/' ? shell : "/bin/sh");
}

}  // namespace plat

namespace plat {

// The machine-wide environment lives in files only an administrator edits
// (/etc/environment, profile scripts); the program does not write them.
MachineEnvironment SetMachineEnvironment(const char*, const char*, uint32_t* error) {
    *error = 0;
    return MachineEnvironment::NotAvailable;
}

}  // namespace plat
