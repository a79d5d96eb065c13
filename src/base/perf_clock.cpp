/*
 * Measures milliseconds from a base clock reading taken once, on the first call.
 */
#include "base/perf_clock.h"

#include "platform/platform.h"

double PerfMilliseconds() {
    static const double base = plat::ClockMs();
    return plat::ClockMs() - base;
}
