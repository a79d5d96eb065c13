// Background downloads from the user-interface thread: the worker runs on a
// thread of its own while this thread keeps the windows answering.
#pragma once

#include "online/transfers.h"

// Starts the job's download on a detached worker (progress 0 first).
void StartBackgroundDownload(DownloadJob* job);
// Dispatches this thread's window messages every 30 ms until the transfer
// progress says finished (true) or failed (false).
bool WaitForBackgroundDownload();
// The next ring record for the three texts, started and waited for.
bool BackgroundTransfer(const char* url, const char* folder, const char* name);
