#include "exec/panes.h"

#include <windows.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/app_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "exec/error_recognition.h"
#include "base/gui_state.h"
#include "resources/resource.h"

constexpr size_t kPieceBytes = 67898;

const char* const kRunButtonLabels[4] = {"Restart", "Stop", "Debug", "Stop Debug"};
std::atomic<int32_t> g_lastWrittenTab{-1};

int FindRunTab(int slot) {
    for (int i = 5; i < kTabRecordCount; i++)
        if (g_tabs[i].page && g_tabs[i].slotId == slot) return i;
    return -1;
}

static LRESULT TextLength(HWND pane) { return SendMessageA(pane, WM_GETTEXTLENGTH, 0, 0); }

// Appending replaces the empty selection at the end: one message, no copy of the pane.
static void AppendText(HWND pane, const char* text) {
    LRESULT length = TextLength(pane);
    SendMessageA(pane, EM_SETSEL, length, length);
    SendMessageA(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

// Appends to a tab's pane, emptying it first when it holds more than the trim length.
static void AppendToPane(int tab, const char* text) {
    HWND pane = GetDlgItem(g_tabs[tab].page, IDC_OUTPUT);
    if (static_cast<size_t>(TextLength(pane)) > kPaneTrimLength) SetWindowTextA(pane, "");
    AppendText(pane, text);
    g_lastWrittenTab = tab;
    g_tabs[tab].paneLength = static_cast<uint32_t>(TextLength(pane));
    Sleep(1);
}

void RecognizeErrors(uint32_t slot, const char* chunk) {
    int tab = FindRunTab(static_cast<int>(slot));
    char package[kModuleNameCapacity];
    // The question is asked on the user-interface thread; the message carries a copy of the name.
    if (tab >= 0 && PackageToOffer(chunk, g_tabs[tab].label, package, sizeof package)) {
        char* name = new char[strlen(package) + 1];
        memcpy(name, package, strlen(package) + 1);
        if (!PostMessageA(g_mainWindow, CVM_OFFER_MODULE, 0, reinterpret_cast<LPARAM>(name))) delete[] name;
    }
}

int AppendRunPane(uint32_t slot, const char* format, ...) {
    int tab = FindRunTab(static_cast<int>(slot));
    if (tab < 0) return 0;  // the tab was closed: the text is dropped
    va_list args;
    va_start(args, format);
    std::unique_ptr<char[]> text = FormatText(format, args);
    va_end(args);
    RecognizeErrors(slot, text.get());
    AppendToPane(tab, text.get());
    return 0;
}

void AppendRunOutput(uint32_t slot, const PaneBatch& batch) {
    int tab = FindRunTab(static_cast<int>(slot));
    if (tab < 0) return;
    if (batch.EmptiesPane()) ClearTabPane(tab);
    // In pieces of one read each, so the window stays responsive between them.
    const std::string& text = batch.Text();
    for (size_t at = 0; at < text.size(); at += kPieceBytes) {
        std::string piece = text.substr(at, kPieceBytes);
        AppendToPane(tab, piece.c_str());
    }
}

size_t RunPaneLength(uint32_t slot) {
    int tab = FindRunTab(static_cast<int>(slot));
    return tab < 0 ? 0 : static_cast<size_t>(TextLength(GetDlgItem(g_tabs[tab].page, IDC_OUTPUT)));
}

void ClearTabPane(int tab) {
    HWND pane = GetDlgItem(g_tabs[tab].page, IDC_OUTPUT);
    SendMessageA(pane, EM_SETLIMITTEXT, kPaneTextLimit, 0);
    SetWindowTextA(pane, "");
    g_lastWrittenTab = tab;
    g_tabs[tab].paneLength = 0;
}

int ClearRunPane(uint32_t slot) {
    int tab = FindRunTab(static_cast<int>(slot));
    if (tab >= 0) ClearTabPane(tab);
    return 0;
}

int SetRunButtonLabel(int slot, int label) {
    int tab = FindRunTab(slot);
    if (tab < 0) return 1;
    char text[300];
    snprintf(text, sizeof text, "%s %s", g_settings.keyRestart, kRunButtonLabels[label]);
    SetDlgItemTextA(g_tabs[tab].page, IDC_RESTART, text);
    return 1;
}

static void AppendToLogPane(const char* text) {
    if (HWND pane = GetDlgItem(g_tabs[kTabSystem].page, IDC_LOG_PANE)) AppendText(pane, text);
}

void AttachLogPane() { SetLogSink(AppendToLogPane); }
