// The periodic timer (10 ms while anything moves, 100 ms when all is quiet):
// deferred work that other threads ask for, the progress bar, the transfer
// status, the CPU meter and the hotkeys.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <atomic>

// Starts the timer (once, with the main window).
void StartTimer();

// Whether one of the program's windows is in front, kept from activation
// messages so that the poll need not ask the window system each tick.
void SetProgramInFront(bool inFront);

// Requests the timer carries out on the user-interface thread, within one tick.
extern std::atomic<HWND> g_focusRequest;         // a window to give the keyboard focus
extern std::atomic<int32_t> g_refreshPending;    // 1: refresh the script lists

// The timer's own work per tick, for the idle benchmark: ticks run and the
// milliseconds they took, since start.
struct TimerCost {
    uint64_t ticks;
    double milliseconds;
    double longest;  // the slowest tick
};
TimerCost TimerCostSoFar();
