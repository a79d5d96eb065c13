/*
 * Turns a process's CPU and work totals into a percent of the whole machine, clamped at 0; for
 * example 10 s over 100 units, 90 of them before, on 4 processors over 500 ms gives 1 s busy and
 * 50.
 */
#include "app/cpu_meter.h"

float CpuPercent(double cpuSeconds, double workCount, double previousWork, int processors, double intervalMs) {
    if (workCount <= 0 || processors <= 0 || intervalMs <= 0) return 0;
    float busy = static_cast<float>(cpuSeconds / workCount * (workCount - previousWork));
    float percent = busy * 100 / static_cast<float>(processors) / static_cast<float>(intervalMs / 1000);
    return percent > 0 ? percent : 0;
}
