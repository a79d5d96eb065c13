// Commands from the main window and the pages.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "app/app_state.h"
#include "app/gui_state.h"
#include "app/main_window.h"
#include "app/open_script.h"
#include "app/pages.h"
#include "app/tab_table.h"
#include "catalogue/scripts_page.h"
#include "exec/panes.h"
#include "exec/run_command.h"
#include "exec/runner.h"
#include "platform/platform.h"
#include "pyenv/python_version_dialog.h"
#include "resources/resource.h"

// Commands that the run buttons and the hotkeys share.
enum RunCommand { kRestartCommand = 1087, kDebugCommand = 1088, kClearCommand = 1105, kLogsCommand = 5043 };

static bool CurrentIsScriptTab() { return g_currentTab >= kFixedTabCount && g_tabs[g_currentTab].page; }

// Restart and debug: the run starts in its script's folder with the Args box's text.
static void RestartCurrentScript(bool withDebugger) {
    if (!CurrentIsScriptTab()) return;
    SetForegroundWindow(g_mainWindow);
    ReadRunArgs(g_currentTab);
    const TabRecord& tab = g_tabs[g_currentTab];
    char folder[sizeof tab.scriptPath];
    snprintf(folder, sizeof folder, "%.*s", static_cast<int>(FileNameOf(tab.scriptPath) - tab.scriptPath),
             tab.scriptPath);
    if (folder[0]) plat::SetCurrentFolder(folder);
    ToggleRun(tab.slotId, withDebugger);
}

static void ClearCurrentPane() {
    if (!CurrentIsScriptTab()) return;
    SetForegroundWindow(g_mainWindow);
    ClearTabPane(g_currentTab);
}

INT_PTR HandleMainCommand(HWND, int id, int, HWND source) {
    if (HandleScriptCommand(id)) return TRUE;
    switch (id) {
        case IDC_CLOSE_BUTTON:  // a tab's "x" or the close-all "X"
            for (int i = kFixedTabCount; i < kTabRecordCount; i++)
                if (g_tabs[i].page && g_tabs[i].closeButton == source) return CloseRunTab(i), TRUE;
            if (source && GetDlgCtrlID(source) == IDC_CLOSE_BUTTON) CloseAllScriptTabs();
            return TRUE;
    }
    return FALSE;
}

INT_PTR HandlePageCommand(HWND, int id, int code, HWND) {
    if (code != BN_CLICKED) return FALSE;
    switch (id) {
        case IDC_RESTART:
        case kRestartCommand:
            RestartCurrentScript(false);
            return TRUE;
        case IDC_DEBUG:
        case kDebugCommand:
            RestartCurrentScript(true);
            return TRUE;
        case IDC_CLEAR:
        case kClearCommand:
            ClearCurrentPane();
            return TRUE;
        case IDC_CHOOSE_PYTHON:
            ShowPythonVersionDialog(g_mainWindow);
            return TRUE;
        case IDC_CMD:
            OpenShellTab(false);
            return TRUE;
        case IDC_POWERSHELL:
            OpenShellTab(true);
            return TRUE;
    }
    return FALSE;
}
