#include "app/open_script.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "app/main_window.h"
#include "app/pages.h"
#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "editor/editor.h"
#include "exec/capture_threads.h"
#include "exec/panes.h"
#include "exec/run_command.h"
#include "exec/run_history_list.h"
#include "exec/runner.h"
#include "installers/installers.h"
#include "pyenv/interpreter.h"
#include "resources/resource.h"

// The tab's editor, when the Editor option is on: the script shows in it and
// does not run until it is restarted.
static void OpenTabEditor(int index) {
    TabRecord& tab = g_tabs[index];
    EditorLook look = {g_settings.editorFont, g_settings.editorFontSize, g_settings.editorTabWidth,
                       g_settings.editorUseTabs, g_settings.editorLineShrink};
    char callTips[kPathCapacity];
    plat::ComposePath(callTips, sizeof callTips, g_baseFolder, "settings/pyautocomplete.xml");
    int editor = CreateEditor(tab.page, tab.scriptPath, look, callTips);
    if (editor < 0) return;
    RECT r;
    GetClientRect(tab.page, &r);
    tab.editorSlot = editor;
    tab.editorHeight = r.bottom - 200 > 1 ? r.bottom - 200 : 1;
}

// What a tab shows when every run slot is taken.
static void ShowNoFreeSlot(int tab) {
    SetDlgItemTextA(g_tabs[tab].page, IDC_OUTPUT,
                    "All 20 run slots are in use: close a running script's tab, then press Restart here.");
}

// Creates the page of a script tab at index and fills its record; the tab
// itself is added by ShowScriptTab.
static bool CreateScriptPage(int index, const char* path, const char* label) {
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
    return true;
}

// Adds and selects the tab; its text is the label up to its first ".".
static void ShowScriptTab(int index) {
    const char* label = g_tabs[index].label;
    char text[sizeof g_tabs[index].label];
    snprintf(text, sizeof text, "%.*s", static_cast<int>(strcspn(label, ".")), label);
    AddTab(text, index);
    SelectTab(index);
}

// Starts the run before the tab is drawn, so the interpreter's start overlaps
// the window work; the page exists already, so no output is lost.
static int StartTabRun(int index, const std::vector<std::string>& words, const char* workFolder, bool defer) {
    int slot = AllocateRunSlot(words, workFolder, defer, index);
    ShowScriptTab(index);
    if (slot == -1) {
        ShowNoFreeSlot(index);
        return -1;
    }
    PostMessageA(g_tabs[index].page, CVM_SCRIPT_PAGE_SETUP, 0, 0);
    return slot;
}

int OpenScript(const char* path, bool forEditing) {
    if (g_interpreterReady != 1) {
        CheckInterpreterVersion();
        if (g_interpreterReady != 1) {
            // Offered here and now; the check just made must not have the timer
            // offer it again on top of this dialog.
            g_interpreterMissing = 0;
            ShowInstallersDialog(g_mainWindow);
        }
    }
    std::vector<std::string> words = RunOptionWords(path, g_libsFolder);
    words.insert(words.begin(), g_settings.pypath);
    if (int open = g_tabs.FindByPath(path); open >= 0) {
        SelectTab(open);
        return g_tabs[open].slotId;
    }
    int index = g_tabs.FirstFree();
    if (index < 0 || !CreateScriptPage(index, path, FileNameOf(path))) return 0;
    if (g_settings.editorMode && g_tabs[index].editorHeight == 0) OpenTabEditor(index);
    char workFolder[kFolderCapacity * 2];
    snprintf(workFolder, sizeof workFolder, "%.*s", static_cast<int>(FileNameOf(path) - path), path);
    int slot = StartTabRun(index, words, workFolder, forEditing);
    if (slot >= 0) RecordTabRun(index, slot);
    return slot;
}

char g_shellProgram[300];

void OpenShellTab() {
    const char* program = g_shellProgram;
    int index = g_tabs.FirstFree();
    if (index < 0 || !CreateScriptPage(index, program, FileNameOf(program))) return;
    char folder[kFolderCapacity];
    if (!plat::GetCurrentFolder(folder, sizeof folder)) folder[0] = 0;
    StartTabRun(index, {program}, folder, false);
}

void ServeSysexecRequests() {
    std::string path;
    while (NextSysexecRequest(&path)) {
        int found = g_tabs.FindByPath(path.c_str());
        if (found >= 0) {
            LogMessage("found %d", found);
            ToggleRun(g_tabs[found].slotId, false);
            SelectTab(found);
        } else {
            LogMessage("new");
            OpenScript(path.c_str(), false);
        }
    }
}
