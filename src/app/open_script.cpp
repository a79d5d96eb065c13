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
// the window work; the page exists already, so no output is lost. A tab that
// gets no slot is set up all the same, so that Restart, its hotkey and Enter
// in Args can try again.
static int StartTabRun(int index, const std::vector<std::string>& words, const char* workFolder, bool defer) {
    int slot = AllocateRunSlot(words, workFolder, defer, index);
    ShowScriptTab(index);
    if (slot == -1) ShowNoFreeSlot(index);
    PostMessageA(g_tabs[index].page, CVM_SCRIPT_PAGE_SETUP, 0, 0);
    return slot;
}

// The folder of a script path, with its separator.
static void ScriptFolder(const char* path, char* out, size_t cap) {
    snprintf(out, cap, "%.*s", static_cast<int>(FileNameOf(path) - path), path);
}

// Whether a tab's path is one of the shells that shell tabs run.
static bool IsShellPath(const char* path) {
    char shell[sizeof g_shellProgram];
    for (bool powershell : {false, true}) {
        plat::ShellProgram(powershell, shell, sizeof shell);
        if (!strcmp(path, shell)) return true;
    }
    return false;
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
        if (g_tabs[open].slotId < 0 && !forEditing) return RetryTabRun(open, false);
        return g_tabs[open].slotId;
    }
    int index = g_tabs.FirstFree();
    if (index < 0 || !CreateScriptPage(index, path, FileNameOf(path))) return 0;
    if (g_settings.editorMode && g_tabs[index].editorHeight == 0) OpenTabEditor(index);
    char workFolder[kFolderCapacity * 2];
    ScriptFolder(path, workFolder, sizeof workFolder);
    int slot = StartTabRun(index, words, workFolder, forEditing);
    if (slot >= 0) RecordTabRun(index, slot);
    return slot;
}

char g_shellProgram[300];

int RetryTabRun(int index, bool withDebugger) {
    TabRecord& tab = g_tabs[index];
    if (!TabTable::IsScriptIndex(index) || !tab.page) return -1;
    if (tab.slotId >= 0) return tab.slotId;
    bool shell = IsShellPath(tab.scriptPath);
    std::vector<std::string> words;
    char workFolder[kFolderCapacity * 2] = "";
    if (shell) {
        words.push_back(tab.scriptPath);
        if (!plat::GetCurrentFolder(workFolder, sizeof workFolder)) workFolder[0] = 0;
    } else {
        words = RunOptionWords(tab.scriptPath, g_libsFolder);
        words.insert(words.begin(), g_settings.pypath);
        ScriptFolder(tab.scriptPath, workFolder, sizeof workFolder);
    }
    // Prepared only, then started as a restart is: with the Args box's text.
    int slot = AllocateRunSlot(words, workFolder, true, index);
    if (slot < 0) {
        ShowNoFreeSlot(index);
        LogMessage("no free run slot for %s", tab.label);
        return -1;
    }
    if (!shell) RecordTabRun(index, slot);
    ReadRunArgs(index);
    ToggleRun(slot, withDebugger);
    return slot;
}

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
            if (g_tabs[found].slotId < 0)
                RetryTabRun(found, false);
            else
                ToggleRun(g_tabs[found].slotId, false);
            SelectTab(found);
        } else {
            LogMessage("new");
            OpenScript(path.c_str(), false);
        }
    }
}
