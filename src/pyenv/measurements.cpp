#include "pyenv/measurements.h"

#include "base/log.h"

void StartLibrarySizes() {
    // The size notice is logged once per process; later calls return at once.
    static bool started;
    if (started) return;
    started = true;
    LogMessage("\r\nLibrary sizes are not built yet");
}

bool LoadTimesRunning() { return false; }
void StartLoadTimes() { LogMessage("\r\nLibrary load times are not built yet"); }
