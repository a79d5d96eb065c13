// Win32 backend: a process's CPU time and cycle count.
#include "platform/platform.h"
#include "platform/win32/handle.h"

#include <windows.h>

namespace plat {

static double Seconds(const FILETIME& t) {
    ULARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    return static_cast<double>(v.QuadPart) / 1e7;  // 100-nanosecond units
}

bool SampleProcessCpu(uint32_t processId, double* cpuSeconds, double* workCount) {
    *cpuSeconds = 0;
    *workCount = 0;
    OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return false;
    FILETIME created, exited, kernel, user;
    bool ok = GetProcessTimes(process.Get(), &created, &exited, &kernel, &user) != 0;
    if (ok) *cpuSeconds = Seconds(kernel) + Seconds(user);
    ULONG64 cycles = 0;
    if (QueryProcessCycleTime(process.Get(), &cycles)) *workCount = static_cast<double>(cycles);
    return ok;
}

}  // namespace plat
