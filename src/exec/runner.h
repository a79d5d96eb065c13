// The run tabs' side of the run slots, on the user-interface thread: a script
// tab's run is started, stopped, restarted and ended here, and its pane and
// Restart button follow.
#pragma once

#include "exec/run_slots.h"

// Takes the first free slot for a new run of words (the program and its
// options) in workFolder, shows it in tab tabIndex and, unless deferred,
// starts it. Returns the slot, or -1 when all slots are taken.
int AllocateRunSlot(const std::vector<std::string>& words, const char* workFolder, bool defer, int tabIndex);

// Stops a running slot; otherwise switches the debugger on or off as asked and
// starts the slot again.
void ToggleRun(int slot, bool withDebugger);

// Copies the tab's Args box into its slot's arguments.
void ReadRunArgs(int tabIndex);

// Ends the run of a script tab that is closing: kills a live child and frees
// its slot. Returns 0 for a fixed or empty tab, which is not to be closed.
int EndTabRun(int tabIndex);
