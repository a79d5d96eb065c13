// A run's output on its way from the child to the run tab's pane.
//
// The slot's reader thread reads the child's output, gathers a flood into
// batches (PaneBatch) and hands each batch to a sink. The reader never touches
// a window or the tab table: in the program the sink carries the batch to the
// user-interface thread, which finds the tab showing the slot when the batch
// arrives (panes.cpp); the unit tests record it.
#pragma once

#include <stddef.h>

#include "exec/pane_batch.h"
#include "exec/run_slots.h"

class RunOutputSink {
public:
    virtual ~RunOutputSink() = default;
    // Each is called on the reader thread and returns once the output is shown.
    // The length of the slot's pane now (0 when no tab shows the slot).
    virtual size_t PaneLength(int slot) = 0;
    // A batch of output for the slot's pane.
    virtual void Show(int slot, const PaneBatch& batch) = 0;
    // The output named a package the user may want to install.
    virtual void OfferPackage(int slot, const char* package) = 0;
    // The run ended (the slot no longer runs): its last line for the pane.
    virtual void Ended(int slot, const char* line) = 0;
};

// The reader thread's work for one run of the slot: reads output until the
// child's output ends, the slot stops running or the program ends, then
// reports the end, closes the pipe, collects the child and marks the reader
// done.
void ReadRunOutput(RunSlot& slot, plat::PipeHandle output, RunOutputSink& sink);
