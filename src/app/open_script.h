// Opening a script in a run tab, and shell tabs.
#pragma once

// Opens the script at path in a tab of its own (or selects the tab that has
// it) and runs it, or prepares the run only when it is opened for editing.
// Returns the run slot, 0 when no tab is free, -1 when no slot is free.
int OpenScript(const char* path, bool forEditing);

// A script or shell tab that was opened while every run slot was taken: takes
// a slot now, if one is free, and runs the tab's program with its Args text,
// under the debugger if asked. Returns the tab's slot, -1 when none is free.
int RetryTabRun(int index, bool withDebugger);

// The program the next shell tab runs; the "Cmd" and "PowerShell" buttons set
// it, then post the shell-tab command.
extern char g_shellProgram[300];
// Opens a tab that runs g_shellProgram.
void OpenShellTab();

// IDM_SERVE_SYSEXEC: serves the listener's requests. A script open in a tab is
// stopped or started again there; any other path is opened in a new tab and run.
void ServeSysexecRequests();
