// The threads of captured runs: logged runs (asynchronous captures), the
// sysexec listener and the help scripts, each started on a thread of its own.
#pragma once

#include "exec/captured_run.h"

// Runs commandLine with its output logged; onFinished (may be null) receives
// the accumulated output when it ends, onChunk (may be null) each chunk. Both
// are called on the reader's thread. Returns the run's number for StopCapture
// (0 when the run has ended already).
uint32_t StartLoggedRun(const char* commandLine, CaptureCallback onFinished, CaptureCallback onChunk = nullptr);

// Starts the listener support script (the "?" button): every "cv_sysexec
// <path>" line it prints asks for the script at path to be run.
void StartSysexecListener();

// Runs qv_pythonhelp.py, or qv_libraryhelp.py for library (empty: the list of
// installed libraries), and logs what it printed.
void StartPythonHelp();
void StartLibraryHelp(const char* library);
