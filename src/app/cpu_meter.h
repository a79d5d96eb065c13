// The CPU figure of a running script: its share of the whole machine over the
// last interval, in percent.
#pragma once

// cpuSeconds and workCount are the process's totals now; previousWork is the
// work count of the last sample. The CPU time per unit of work, times the work
// done since the last sample, is the CPU time of the interval. A process that
// could not be read (no work count) shows 0.
float CpuPercent(double cpuSeconds, double workCount, double previousWork, int processors, double intervalMs);
