#include "online/updater.h"

#include <stdio.h>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "online/login.h"
#include "online/transfers.h"
#include "platform/platform.h"
#include "platform/system_library.h"

static constexpr const char* kUpdaterName = "CorvaneUpdater.exe";

void CheckForUpdates(HWND button) {
#ifdef CORVANE_POSIX_BACKEND
    // The updater is a Windows program; this build updates with the system's packages.
    LogMessage("\r\nCheckUpdates: updates are not available on this host");
    if (button) SetWindowTextA(button, "Not on this host");
#else
    (void)button;
    plat::SetCurrentFolder(g_baseFolder);
    char address[600];
    snprintf(address, sizeof address, "%s%s", ServiceRoot(), kUpdaterName);
    bool downloaded = false;
    if (plat::HttpSessionHandle* session = OpenInternetHandle()) {
        downloaded = DownloadToFile(session, address, g_baseFolder, kUpdaterName);
        plat::CloseHttpSession(session);
    }
    char path[kPathCapacity];
    snprintf(path, sizeof path, "%s%s", g_baseFolder, kUpdaterName);
    if (!downloaded) {
        // Never start what did not arrive whole, nor an old copy in its place.
        LogMessage(plat::CanReadFile(path) ? "\r\nCheckUpdates: the updater could not be downloaded; nothing was started"
                                           : "\r\nCheckUpdates: the updater could not be downloaded and there is none "
                                             "here; Corvane keeps running");
        return;
    }
    auto shellExecute = plat::Shell().ShellExecuteA;
    HINSTANCE started = shellExecute ? shellExecute(nullptr, "runas", path, nullptr, g_baseFolder, SW_SHOWNORMAL)
                                     : reinterpret_cast<HINSTANCE>(SE_ERR_DLLNOTFOUND);
    if (reinterpret_cast<INT_PTR>(started) <= 32) {
        LogMessage("\r\nCheckUpdates: the updater did not start (%d)", static_cast<int>(reinterpret_cast<INT_PTR>(started)));
        return;
    }
    Sleep(100);
    // The updater replaces the program's files: make room, keeping the settings.
    PostMessageA(g_mainWindow, WM_CLOSE, 0, 0);
#endif
}
