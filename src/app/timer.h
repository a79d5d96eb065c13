#pragma once

// Starts the 10 ms timer that polls hotkeys and deferred work.
void StartTimer();
