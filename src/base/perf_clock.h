#pragma once

// Milliseconds since the first call; start-up makes that call first thing, so
// the base is the program's start.
double PerfMilliseconds();
