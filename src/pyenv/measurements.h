// Library sizes and load times, measured on detached threads. Not built yet:
// each entry point logs that.
#pragma once

// Starts the library size measurement unless it was started before in this run.
void StartLibrarySizes();
// True while the load-time measurement runs.
bool LoadTimesRunning();
void StartLoadTimes();
