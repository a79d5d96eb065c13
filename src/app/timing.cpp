/*
 * Appends "label:ms " marks to one static start-up timing line.
 */
#include "app/timing.h"

#include <stdio.h>
#include <string.h>

#include "base/perf_clock.h"

static char g_timingLine[kTimingLineCapacity];

void TimingMark(const char* label) {
    size_t used = strlen(g_timingLine);
    // A mark past the capacity is cut, and the line stays terminated.
    snprintf(g_timingLine + used, sizeof g_timingLine - used, "%s:%d ", label, static_cast<int>(PerfMilliseconds()));
}

const char* TimingLine() { return g_timingLine; }
