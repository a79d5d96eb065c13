// The program's entry: start-up in its fixed order, then the message loop.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "app/images.h"
#include "app/keyboard_driver.h"
#include "app/key_names.h"
#include "app/main_window.h"
#include "app/settings_load.h"
#include "app/timing.h"
#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/perf_clock.h"
#include "base/tab_table.h"
#include "catalogue/scripts_page.h"
#include "catalogue/shell_history.h"
#include "exec/captured_run.h"
#include "exec/crash_report.h"
#include "exec/shared_block.h"
#include "installers/installers.h"
#include "platform/platform.h"
#include "pyenv/interpreter.h"
#include "pyenv/inventory.h"
#include "online/service.h"
#include "pyenv/package_manager.h"
#include "resources/resource.h"

static void PrepareFolders() {
    plat::ComposePath(g_scriptsFolder, sizeof g_scriptsFolder, g_baseFolder, "Scripts/");
    if (!plat::SetCurrentFolder(g_scriptsFolder)) {
        plat::MakeFolder(g_scriptsFolder);
        plat::SetCurrentFolder(g_scriptsFolder);
    }
    plat::ComposePath(g_settingsFolder, sizeof g_settingsFolder, g_baseFolder, "settings/");
    plat::ComposePath(g_libsFolder, sizeof g_libsFolder, g_baseFolder, "Scripts/libs/");
    char downloads[kFolderCapacity];
    plat::ComposePath(downloads, sizeof downloads, g_baseFolder, "Scripts/download/");
    if (!plat::IsFolder(downloads)) plat::MakeFolder(downloads);
}

// The message loop: the editor's shortcuts go first when a message is for the
// current tab's editor control, then the main window's dialog navigation.
static int RunMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        HWND editorHost = GetDlgItem(g_tabs[g_tabs.current].page, IDC_EDITOR_HOST);
        HWND editor = editorHost ? GetDlgItem(editorHost, IDC_EDITOR) : nullptr;
        if (editor && msg.hwnd == editor && g_editorKeys && TranslateAcceleratorA(editorHost, g_editorKeys, &msg))
            continue;
        if (IsDialogMessageA(g_mainWindow, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    g_running = 0;
    return 1;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    InstallCrashReporter();
    PerfMilliseconds();
    g_processorCount = ReadProcessorCount();
    CreateSharedBlock();

    char startFolder[kFolderCapacity];
    if (!plat::GetCurrentFolder(startFolder, sizeof startFolder) || strlen(startFolder) > kBaseFolderLimit) {
        // Every path below would be cut short and name another file.
        char text[600];
        snprintf(text, sizeof text,
                 "Corvane cannot use the folder it was started in as its base folder: its path is longer than %d "
                 "characters.\n\nMove Corvane to a folder with a shorter path and start it there.",
                 kBaseFolderLimit);
        fprintf(stderr, "%s\n", text);
        MessageBoxA(nullptr, text, "Corvane: base folder too long", MB_OK | MB_ICONERROR);
        return 0;
    }
    TimingMark("startup");
    g_settings.osMajorVersion = plat::OsMajorVersion();
    snprintf(g_baseFolder, sizeof g_baseFolder, "%s%c", startFolder, plat::kSep);
    SetInstallDrive(startFolder);
    InitCommonControls();

    // The settings folder is made here so that the history file can be created
    // on a first start in an empty folder.
    plat::ComposePath(g_settingsFolder, sizeof g_settingsFolder, g_baseFolder, "settings");
    plat::MakeFolder(g_settingsFolder);
    WebService(g_settingsFolder);  // read now: a crash report is no time to read files
    char historyPath[kPathCapacity];
    plat::ComposePath(historyPath, sizeof historyPath, g_baseFolder, "settings/shellcommands.txt");
    if (!LoadShellHistory(TheShellHistory(), historyPath)) return 0;

    if (!LoadOrRecreateSettings(nullptr)) return 0;  // the hotkeys' codes wait for the key names
    TimingMark("settings");
    CheckInterpreterVersion();
    TimingMark("python");
    g_offerPipInstall = OfferPipInstall;
    g_moduleKindLookup = [](const char* module) { return g_inventory.KindOfModule(module); };
    // A logged run (pip among them) may have changed the packages: the
    // user-interface thread refreshes the inventory and its lists.
    SetCaptureRefreshHook([] { PostMessageA(g_mainWindow, CVM_INVENTORY_CHANGED, 0, 0); });
    // The inventory is read from its cache once the window shows: the first look
    // has no use for it. The first-run Torch question waits for the window too.
    TimingMark("LLibs2");
#ifndef CORVANE_LITE
    SetDriverInstallFlow(InstallKeyboardDriver);
#endif

    g_running = 1;
    g_instance = instance;
    g_tabs.Clear();
    PublishSettings(g_settings);
    plat::EnableDebugPrivilege();
    PrepareFolders();
    LoadImages();
    TimingMark("LRes");
    g_editorKeys = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_EDITOR_KEYS));

    if (!CreateMainWindow()) {
        LogSystemError(plat::LastError());
        return 0;
    }
    // Naming the keys asks the display driver some 250 times: done once the
    // window shows, and the hotkeys' codes follow from the names read.
    BuildKeyNameTable();
    ResolveKeyCodes(g_settings, LookupKeyCode);
    FillMachineNumber();
    PublishSettings(g_settings);
    return RunMessageLoop();
}
