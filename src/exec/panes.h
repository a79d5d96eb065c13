// The run panes (each run tab's output pane) and the log pane.
#pragma once

#include <stdint.h>

#include <atomic>

#include "exec/pane_batch.h"

constexpr int kPaneTextLimit = 640000;

enum RunButtonLabel { kLabelRestart = 0, kLabelStop = 1, kLabelDebug = 2, kLabelStopDebug = 3 };
extern const char* const kRunButtonLabels[4];

// The tab showing a run slot (the first of tabs 5-224 with that slotId), or -1.
int FindRunTab(int slot);

int AppendRunPane(uint32_t slot, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
int ClearRunPane(uint32_t slot);

// A run's output: known errors in each chunk are recognised as it arrives
// (RecognizeErrors); a batch of chunks is then shown at once (AppendRunOutput).
void RecognizeErrors(uint32_t slot, const char* chunk);
void AppendRunOutput(uint32_t slot, const PaneBatch& batch);
// The current length of the slot's pane (0 when no tab shows the slot).
size_t RunPaneLength(uint32_t slot);
int SetRunButtonLabel(int slot, int label);

// Empties a tab's output pane and forgets its typed input.
void ClearTabPane(int tabIndex);

// Sends the log to the System page's log pane from now on.
void AttachLogPane();

// The tab whose pane was written last (-1 once the timer has moved the focus there).
extern std::atomic<int32_t> g_lastWrittenTab;
