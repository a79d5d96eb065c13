// POSIX backend: a process's CPU time from /proc/PID/stat.
#include "platform/platform.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace plat {

bool SampleProcessCpu(uint32_t processId, double* cpuSeconds, double* workCount) {
    *cpuSeconds = 0;
    *workCount = 0;
    if (processId == 0) return false;
    char path[64];
    snprintf(path, sizeof path, "/proc/%u/stat", processId);
    FILE* f = fopen(path, "r");
    if (!f) return false;
    char line[1024];
    bool read = fgets(line, sizeof line, f) != nullptr;
    fclose(f);
    if (!read) return false;
    // The command name (field 2) may hold spaces and parentheses: the fields
    // that follow start after its last ')'. utime and stime are fields 14 and 15.
    const char* rest = strrchr(line, ')');
    unsigned long long user = 0, system = 0;
    if (!rest || sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return false;
    long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0) ticksPerSecond = 100;
    *workCount = static_cast<double>(user + system);
    *cpuSeconds = *workCount / static_cast<double>(ticksPerSecond);
    return true;
}

}  // namespace plat
