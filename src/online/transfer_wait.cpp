/*
 * Runs one download on a worker thread while the user-interface thread keeps dispatching messages.
 * The two share only g_transferProgress. StartBackgroundDownload sets it to 0, RunDownloadJob
 * leaves it idle or failed, and the wait loop returns once it sees either value.
 */
#include "online/transfer_wait.h"

#include <windows.h>

#include "base/log.h"
#include "online/transfer_progress.h"

static DWORD WINAPI DownloadThread(void* parameter) noexcept {
    // job points into the ring of NextDownloadJob, which outlives the caller that started the
    // thread.
    RunDownloadJob(static_cast<const DownloadJob*>(parameter));
    return 0;
}

void StartBackgroundDownload(DownloadJob* job) {
    // Set before the thread starts, so the wait loop cannot take the idle value of an earlier
    // transfer as this one's end.
    g_transferProgress = 0;
    // CreateThread, not std::thread: in the Linux build only Wine's threads may log to a window.
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, DownloadThread, job, 0, &id);
    if (!thread) {
        LogMessage("\r\nError: the download thread could not start");
        LogSystemError(GetLastError());
        g_transferProgress = kTransferFailed;
        return;
    }
    // Closing the handle only detaches; the thread keeps running.
    CloseHandle(thread);
}

bool WaitForBackgroundDownload() {
    while (true) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));  // the message loop still has to see it
                return false;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Progress is read after each pause, so a finished transfer is seen within about 30 ms.
        Sleep(30);
        int32_t progress = g_transferProgress;
        if (progress == kTransferFailed) return false;
        if (progress == kTransferIdle) return true;
    }
}

bool BackgroundTransfer(const char* url, const char* folder, const char* name) {
    StartBackgroundDownload(NextDownloadJob(url, folder, name));
    return WaitForBackgroundDownload();
}
