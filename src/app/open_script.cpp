#include "app/open_script.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/pages.h"
#include "app/tab_table.h"
#include "exec/log.h"
#include "exec/panes.h"
#include "exec/run_command.h"
#include "exec/runner.h"
#include "resources/resource.h"

static int FirstFreeScriptTab() {
    for (int i = kFixedTabCount; i < kTabRecordCount; i++)
        if (!g_tabs[i].page) return i;
    return -1;
}

// Creates the page and the tab for a script tab at index; the tab text is the
// label up to its first ".".
static bool CreateScriptTab(int index, const char* path, const char* label) {
    HWND page = CreatePage(IDD_PAGE_SCRIPT, index);
    if (!page) return false;
    TabRecord& tab = g_tabs[index];
    tab = TabRecord();
    tab.page = page;
    tab.tabIndex = static_cast<uint32_t>(index);
    tab.slotId = -1;  // until a run slot is given
    snprintf(tab.scriptPath, sizeof tab.scriptPath, "%s", path);
    snprintf(tab.label, sizeof tab.label, "%s", label);
    LogMessage("newtab:%d,name:%s", index, tab.label);
    char text[sizeof tab.label];
    snprintf(text, sizeof text, "%.*s", static_cast<int>(strcspn(label, ".")), label);
    AddTab(text, index);
    SelectTab(index);
    return true;
}

// What a tab shows when every run slot is taken.
static void ShowNoFreeSlot(int tab) {
    SetDlgItemTextA(g_tabs[tab].page, IDC_OUTPUT,
                    "All 20 run slots are in use: close a running script's tab, then press Restart here.");
}

int OpenScript(const char* path, bool forEditing) {
    char options[2 * kFolderCapacity + 64];
    ChooseRunOptions(path, g_libsFolder, options, sizeof options);
    for (int i = kFixedTabCount; i < kTabRecordCount; i++)
        if (g_tabs[i].page && strcmp(g_tabs[i].scriptPath, path) == 0) {
            SelectTab(i);
            return g_tabs[i].slotId;
        }
    int index = FirstFreeScriptTab();
    if (index < 0 || !CreateScriptTab(index, path, FileNameOf(path))) return 0;

    char workFolder[kFolderCapacity * 2];
    snprintf(workFolder, sizeof workFolder, "%.*s", static_cast<int>(FileNameOf(path) - path), path);
    int slot = AllocateRunSlot(g_settings.pypath, options, workFolder, forEditing, index);
    if (slot == -1) {
        ShowNoFreeSlot(index);
        return -1;
    }
    PostMessageA(g_tabs[index].page, kScriptPageSetupMessage, 0, 0);
    return slot;
}

void OpenShellTab(bool powershell) {
    char program[kFolderCapacity];
    plat::ShellProgram(powershell, program, sizeof program);
    int index = FirstFreeScriptTab();
    if (index < 0 || !CreateScriptTab(index, program, FileNameOf(program))) return;
    char folder[kFolderCapacity];
    if (!plat::GetCurrentFolder(folder, sizeof folder)) folder[0] = 0;
    int slot = AllocateRunSlot(program, "", folder, false, index);
    if (slot == -1) {
        ShowNoFreeSlot(index);
        return;
    }
    PostMessageA(g_tabs[index].page, kScriptPageSetupMessage, 0, 0);
}
