// The run page's Logs command: what the script wrote into its area of the
// shared block.
#pragma once

// Appends the slot's log text and call counters to its run pane; nothing when
// there is no shared block.
void ShowRunLogs(int slot);
