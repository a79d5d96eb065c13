// The run panes (each run tab's output pane) and the log pane. Everything here
// runs on the user-interface thread; reader threads reach the panes through
// TabOutputSink, which hands their output to that thread.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "exec/run_output.h"

constexpr int kPaneTextLimit = 640000;

enum RunButtonLabel { kLabelRestart = 0, kLabelStop = 1, kLabelDebug = 2, kLabelStopDebug = 3 };
extern const char* const kRunButtonLabels[4];

// Appends to the pane of the tab showing slot (nothing when no tab shows it).
int AppendRunPane(int slot, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
int ClearRunPane(int slot);
int SetRunButtonLabel(int slot, int label);

// Empties a tab's output pane and forgets its typed input.
void ClearTabPane(int tabIndex);

// The sink of the run tabs' reader threads: each call is sent to the main
// window (CVM_RUN_OUTPUT) and served on the user-interface thread.
RunOutputSink& TabOutputSink();
// CVM_RUN_OUTPUT: serves a reader's request (lParam) on the user-interface
// thread, finding the tab that shows its slot now.
LRESULT ServeRunOutput(LPARAM request);

// Sends the log to the System page's log pane from now on; any thread may log.
void AttachLogPane();
// CVM_APPEND_LOG: appends text (lParam) to the log pane; until the System
// page is made, the text waits for ShowEarlyLogLines.
void AppendLogPane(LPARAM text);
// Puts what was logged before the System page was made into its log pane.
void ShowEarlyLogLines();

// The tab whose pane was written last (-1 once the timer has moved the focus there).
extern int g_lastWrittenTab;
