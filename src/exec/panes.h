// The run panes (each run tab's output pane) and the log pane.
#pragma once

#include <stdint.h>

#include <atomic>

constexpr int kPaneTextLimit = 640000;
constexpr int kPaneTrimLength = 571902;  // a run pane longer than this is emptied before the next append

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
int SetRunButtonLabel(int slot, int label);

// Empties a tab's output pane and forgets its typed input.
void ClearTabPane(int tabIndex);

// Sends the log to the System page's log pane from now on.
void AttachLogPane();

// The tab whose pane was written last (-1 once the timer has moved the focus there).
extern std::atomic<int32_t> g_lastWrittenTab;
