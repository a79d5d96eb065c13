// The hotkeys are not registered with the system: the timer reads the key
// states every tick. A key acts once, on the first tick after it is released:
// while it is held every tick re-arms the pending command and ends the tick
// before the dispatch.
#pragma once

#include "resources/resource.h"

enum HotkeyCommand { kHotkeyRestart = IDM_RESTART, kHotkeyDebug = IDM_DEBUG, kHotkeyDelete = IDC_DELETE_SCRIPT };

struct KeysDown {
    bool debug, restart, del;
};

class HotkeyPoll {
public:
    // One tick. keys is null when the keys are not read this tick (the window
    // is in the background and global hotkeys are off). Returns the command to
    // dispatch now, or 0.
    int Tick(const KeysDown* keys);
    // A hotkey went down between two ticks: it acts on release as though a
    // tick had seen it held, so a tap shorter than a tick still counts.
    void Press(int command);
    // A key was seen held and has not been dispatched yet.
    bool Pending() const { return armed_; }

private:
    int pending_ = 0;      // keeps its value after the dispatch
    bool armed_ = false;
};
