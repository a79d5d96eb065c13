// Commands from the main window and the pages.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "app/keyboard_driver.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/open_script.h"
#include "app/pages.h"
#include "app/settings_page.h"
#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/tab_table.h"
#include "catalogue/github_import.h"
#include "catalogue/scripts_page.h"
#include "catalogue/website.h"
#include "editor/editor.h"
#include "exec/capture_threads.h"
#include "exec/crash_report.h"
#include "exec/panes.h"
#include "exec/run_command.h"
#include "exec/run_history_list.h"
#include "exec/run_logs.h"
#include "exec/runner.h"
#include "online/login.h"
#include "platform/platform.h"
#include "pyenv/package_manager.h"
#include "resources/resource.h"

// True only when the current index is past the fixed pages and that record has a page; every
// action below that reads g_tabs[g_tabs.current] as a script tab checks it first.
static bool CurrentIsScriptTab() { return g_tabs.current >= kFixedTabCount && g_tabs[g_tabs.current].page; }

// Restart and debug: the run starts in its script's folder with the Args box's text.
static void RestartCurrentScript(bool withDebugger) {
    if (!CurrentIsScriptTab()) return;
    SetForegroundWindow(g_mainWindow);
    // Read before the run starts, so the run takes whatever the Args box holds now.
    ReadRunArgs(g_tabs.current);
    const TabRecord& tab = g_tabs[g_tabs.current];
    char folder[sizeof tab.scriptPath];
    // Copies the part of scriptPath that lies before the pointer FileNameOf returns, so the folder
    // keeps its trailing separator.
    snprintf(folder, sizeof folder, "%.*s", static_cast<int>(FileNameOf(tab.scriptPath) - tab.scriptPath),
             tab.scriptPath);
    // With no folder part the string is empty and the current folder stays as it was.
    if (folder[0]) plat::SetCurrentFolder(folder);
    if (tab.slotId < 0)
        RetryTabRun(g_tabs.current, withDebugger);  // opened while every slot was taken
    else
        ToggleRun(tab.slotId, withDebugger);
}

static void ClearCurrentPane() {
    if (!CurrentIsScriptTab()) return;
    SetForegroundWindow(g_mainWindow);
    ClearTabPane(g_tabs.current);
}

// The package menu's items act on the selected row of the list it was shown for.
static void OpenChosenPackage(int command) {
    HWND list = PackageMenuList();
    // A start of -1 asks for the first selected row; a missing list or no selection leaves row at
    // -1 and nothing opens.
    int row = list ? ListView_GetNextItem(list, -1, LVNI_SELECTED) : -1;
    if (row < 0) return;
    char name[513] = "";
    ListView_GetItemText(list, row, 0, name, sizeof name);
    OpenPackageHelp(command, name);
}

// The folder of a path: up to its last separator (either spelling).
static void OpenFolderOf(const char* path) {
    const char* end = strrchr(path, '\\');
    const char* slash = strrchr(path, '/');
    // Takes the later of the two separators: in "a/b\c/d.py" the backslash is at 3 and the slash
    // at 5, so the folder is "a/b\c/".
    if (!end || (slash && slash > end)) end = slash;
    if (!end) return;
    // snprintf cuts a longer folder to fit this buffer.
    char folder[kFolderCapacity * 2];
    snprintf(folder, sizeof folder, "%.*s", static_cast<int>(end - path + 1), path);
    OpenOnDesktop(folder);
}

static void OpenSitePackages() {
    plat::InterpreterLayout layout;
    // The site-packages folder belongs to the interpreter at g_settings.pypath.
    plat::DescribeInterpreter(g_settings.pypath, &layout);
    OpenOnDesktop(layout.sitePackages);
}

// The Main page's search box filters the website's script list.
static void FilterWebsiteList(HWND page) {
    char typed[301];
    GetDlgItemTextA(page, IDC_WEB_SEARCH, typed, sizeof typed);
    // Lower-cases ASCII letters only; other bytes pass unchanged, and the list is refilled only
    // when SetWebsiteFilter returns true.
    for (char* c = typed; *c; c++)
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    if (SetWebsiteFilter(typed)) RefreshWebsiteList();
}

static void ImportRepository(HWND page) {
    char address[600];
    GetDlgItemTextA(page, IDC_REPO_ADDRESS, address, sizeof address);
    ImportGithubRepository(address);
}

INT_PTR HandleMainCommand(HWND, int id, int code, HWND source) {
    // Script commands get the first try; anything HandleScriptCommand takes ends here.
    if (HandleScriptCommand(id)) return TRUE;
    switch (id) {
#ifdef CORVANE_TEST_HOOKS
        case IDM_TEST_CRASH:
            TriggerTestCrash(code);
            return TRUE;
#endif
        case IDM_SERVE_SYSEXEC:  // the listener has requests waiting
            ServeSysexecRequests();
            return TRUE;
        case IDM_CLOSE_ALL:
            CloseAllScriptTabs();
            return TRUE;
        case IDC_CLOSE_BUTTON:  // a tab's "x" or the close-all "X"
            // A tab's own close button closes that tab only if its editor allows it, and the
            // command counts as handled either way.
            if (int tab = g_tabs.FindByCloseButton(source); tab >= 0) {
                if (EditorAllowsClose(g_tabs[tab].page)) CloseScriptTab(tab);
                return TRUE;
            }
            // Otherwise only a source whose control id is IDC_CLOSE_BUTTON closes every script
            // tab; the command is reported as handled in both cases.
            if (source && GetDlgCtrlID(source) == IDC_CLOSE_BUTTON) CloseAllScriptTabs();
            return TRUE;
        case IDM_SHELL_TAB:
            OpenShellTab();
            return TRUE;
        case IDM_PACKAGE_REINSTALL:  // the package menu
        case IDM_PACKAGE_FOLDER:
        case IDM_PACKAGE_INFO:
        case IDM_PACKAGE_GOOGLE:
        case IDM_PACKAGE_EDIT:
        case IDM_PACKAGE_PYPI:
            OpenChosenPackage(id);
            return TRUE;
        case IDM_SITE_PACKAGES_FOLDER:  // Open Folder (package lists)
            OpenSitePackages();
            return TRUE;
        case IDM_HISTORY_FOLDER:  // Open Folder (run history): the current tab's script folder
            if (CurrentIsScriptTab()) OpenFolderOf(g_tabs[g_tabs.current].scriptPath);
            return TRUE;
        case IDM_WEBSITE_RUN:
            RunWebsiteScript();
            return TRUE;
        case IDM_WEBSITE_GOTO_FOLDER:
            GotoWebsiteScriptFolder();
            return TRUE;
        case IDM_WEBSITE_FORUM:
            OpenWebsiteForum();
            return TRUE;
    }
    // Ids in the menu range that no case matches still report handled; every other id returns
    // FALSE to the caller.
    return id >= IDM_MENU_FIRST && id <= IDM_MENU_LAST;  // the rest of the menu range does nothing
}

INT_PTR HandlePageCommand(HWND page, int id, int code, HWND) {
    // The Settings page's own handler runs first, and only for that page.
    if (page == g_tabs[kTabSettings].page && HandleSettingsPageCommand(page, id, code)) return TRUE;
    // Checked before the BN_CLICKED test, so every notification of the box, typing included,
    // refilters the list.
    if (id == IDC_WEB_SEARCH) {  // every notification of the Main page's search box
        FilterWebsiteList(page);
        return TRUE;
    }
    // Every other command below acts only on a click.
    if (code != BN_CLICKED) return FALSE;
    switch (id) {
        case IDC_RESTART:
        case IDM_RESTART:
            RestartCurrentScript(false);
            return TRUE;
        case IDC_DEBUG:
        case IDM_DEBUG:
            RestartCurrentScript(true);
            return TRUE;
        case IDC_CLEAR:
        case IDM_CLEAR:
            ClearCurrentPane();
            return TRUE;
        case IDC_LOGS:
        case IDM_LOGS:
            // Needs a script tab with a slot; ShowRunLogs gets slotId reduced modulo
            // kRunSlotCount.
            if (CurrentIsScriptTab() && g_tabs[g_tabs.current].slotId >= 0) ShowRunLogs(g_tabs[g_tabs.current].slotId % kRunSlotCount);
            return TRUE;
        case IDC_LISTENER:
            StartSysexecListener();
            return TRUE;
        case IDC_PYTHON_HELP:
            StartPythonHelp();
            return TRUE;
        case IDC_LIBRARY_HELP:
            StartLibraryHelp("");
            return TRUE;
        case IDC_DELETE_SCRIPT:  // the Delete key, posted to the Scripts page by the timer
            // Passes HandleScriptCommand's result on, unlike the other cases, which always return
            // TRUE.
            return HandleScriptCommand(id);
        case IDC_EDIT:
            if (CurrentIsScriptTab()) OpenAsText(g_tabs[g_tabs.current].scriptPath);
            return TRUE;
        case IDC_LOGON:
            // The login dialog is shown for the Scripts page's window, not for the page that sent
            // the command.
            ShowLoginDialog(g_tabs[kTabScripts].page);
            return TRUE;
        case IDC_MAIN_REFRESH:
            RequestLogin();
            return TRUE;
        case IDC_DOWNLOAD:
            ImportRepository(page);
            return TRUE;
        case IDC_REVIEW:
            ReviewGithubImport();
            return TRUE;
        case IDC_INSTALL_DRIVER:
            InstallKeyboardDriver();
            return TRUE;
        case IDC_REMOVE_DRIVER:
            RemoveKeyboardDriver();
            return TRUE;
    }
    return FALSE;
}
