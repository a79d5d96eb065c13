// The threads of captured runs: logged runs (asynchronous captures), the
// sysexec listener and the help scripts, each started on a thread of its own.
#pragma once

#include "exec/captured_run.h"

// Posted to the main window when the listener has requests waiting.
constexpr int kSysexecCommand = 5036;

// Runs commandLine with its output logged; onFinished (may be null) receives
// the accumulated output when it ends.
void StartLoggedRun(const char* commandLine, CaptureCallback onFinished);

// Starts the listener support script (the "?" button): every "cv_sysexec
// <path>" line it prints asks for the script at path to be run.
void StartSysexecListener();

// Runs qv_pythonhelp.py, or qv_libraryhelp.py for library (empty: the list of
// installed libraries), and logs what it printed.
void StartPythonHelp();
void StartLibraryHelp(const char* library);

// Command 5036 on the user-interface thread: serves the listener's requests. A
// script open in a tab is stopped or started again there; any other path is
// opened in a new tab and run.
void ServeSysexecRequests();
