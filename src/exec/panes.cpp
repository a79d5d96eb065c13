#include "exec/panes.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "base/utf8_text.h"
#include "resources/resource.h"

constexpr size_t kPieceBytes = 67898;

const char* const kRunButtonLabels[4] = {"Restart", "Stop", "Debug", "Stop Debug"};
int g_lastWrittenTab = -1;

static HWND OutputPane(int tab) { return GetDlgItem(g_tabs[tab].page, IDC_OUTPUT); }

static LRESULT TextLength(HWND pane) { return SendMessageA(pane, WM_GETTEXTLENGTH, 0, 0); }

// Appending replaces the empty selection at the end: one message, no copy of the pane.
static void AppendText(HWND pane, const char* text) {
    LRESULT length = TextLength(pane);
    SendMessageA(pane, EM_SETSEL, length, length);
    SendMessageA(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

// Appends to a tab's pane, emptying it first when it holds more than the trim length.
static void AppendToPane(int tab, const char* text) {
    HWND pane = OutputPane(tab);
    if (static_cast<size_t>(TextLength(pane)) > kPaneTrimLength) SetWindowTextA(pane, "");
    AppendText(pane, text);
    g_lastWrittenTab = tab;
    g_tabs[tab].paneLength = static_cast<uint32_t>(TextLength(pane));
}

int AppendRunPane(int slot, const char* format, ...) {
    int tab = g_tabs.FindBySlot(slot);
    if (tab < 0) return 0;  // the tab was closed: the text is dropped
    va_list args;
    va_start(args, format);
    std::unique_ptr<char[]> text = FormatText(format, args);
    va_end(args);
    AppendToPane(tab, text.get());
    return 0;
}

void ClearTabPane(int tab) {
    HWND pane = OutputPane(tab);
    SendMessageA(pane, EM_SETLIMITTEXT, kPaneTextLimit, 0);
    SetWindowTextA(pane, "");
    g_lastWrittenTab = tab;
    g_tabs[tab].paneLength = 0;
}

int ClearRunPane(int slot) {
    int tab = g_tabs.FindBySlot(slot);
    if (tab >= 0) ClearTabPane(tab);
    return 0;
}

int SetRunButtonLabel(int slot, int label) {
    int tab = g_tabs.FindBySlot(slot);
    if (tab < 0) return 1;
    char text[300];
    snprintf(text, sizeof text, "%s %s", g_settings.keyRestart, kRunButtonLabels[label]);
    SetDlgItemTextA(g_tabs[tab].page, IDC_RESTART, text);
    return 1;
}

// --- from the reader threads ---------------------------------------------------
namespace {

// What a reader asks of the user-interface thread; it lives on the reader's
// stack while the message is served.
struct RunOutputRequest {
    enum Kind { kPaneLength, kAppend, kOfferPackage, kEnded } kind;
    int slot;
    const char* text;
    bool emptiesPane;
};

LRESULT Send(const RunOutputRequest& request) {
    return SendMessageA(g_mainWindow, CVM_RUN_OUTPUT, 0, reinterpret_cast<LPARAM>(&request));
}

class TabSink final : public RunOutputSink {
public:
    size_t PaneLength(int slot) override {
        return static_cast<size_t>(Send({RunOutputRequest::kPaneLength, slot, nullptr, false}));
    }
    void Show(int slot, const PaneBatch& batch) override {
        // In pieces of one read each, with a pause between them, so the window
        // stays responsive during a flood.
        const std::string& text = batch.Text();
        if (text.empty() && batch.EmptiesPane()) Send({RunOutputRequest::kAppend, slot, "", true});
        for (size_t at = 0, length; at < text.size(); at += length) {
            // A piece ends between characters, as the reads do.
            length = std::min(kPieceBytes, text.size() - at);
            if (size_t whole = WholeUtf8Length(text.data() + at, length)) length = whole;
            std::string piece = text.substr(at, length);
            Send({RunOutputRequest::kAppend, slot, piece.c_str(), batch.EmptiesPane() && at == 0});
            Sleep(1);
        }
    }
    void OfferPackage(int slot, const char* package) override {
        Send({RunOutputRequest::kOfferPackage, slot, package, false});
    }
    void Ended(int slot, const char* line) override { Send({RunOutputRequest::kEnded, slot, line, false}); }
};

}  // namespace

RunOutputSink& TabOutputSink() {
    static TabSink sink;
    return sink;
}

LRESULT ServeRunOutput(LPARAM parameter) {
    const RunOutputRequest& request = *reinterpret_cast<const RunOutputRequest*>(parameter);
    // The slot's tab is looked up now: tabs closed meanwhile moved the others.
    int tab = g_tabs.FindBySlot(request.slot);
    if (tab < 0) return 0;  // the tab was closed: the output is dropped
    switch (request.kind) {
        case RunOutputRequest::kPaneLength:
            return TextLength(OutputPane(tab));
        case RunOutputRequest::kAppend:
            if (request.emptiesPane) ClearTabPane(tab);
            if (request.text[0]) AppendToPane(tab, request.text);
            return 0;
        case RunOutputRequest::kOfferPackage: {
            // The question waits for the user: post it, so the reader goes on meanwhile.
            size_t size = strlen(request.text) + 1;
            char* name = new char[size];
            memcpy(name, request.text, size);
            if (!PostMessageA(g_mainWindow, CVM_OFFER_MODULE, 0, reinterpret_cast<LPARAM>(name))) delete[] name;
            return 0;
        }
        case RunOutputRequest::kEnded:
            AppendToPane(tab, request.text);
            SetRunButtonLabel(request.slot, kLabelRestart);
            return 0;
    }
    return 0;
}

// --- the log pane --------------------------------------------------------------
// Lines logged before the System page is made wait here; only the
// user-interface thread touches it.
static std::string& EarlyLogLines() {
    static std::string lines;
    return lines;
}

void AppendLogPane(LPARAM text) {
    const char* line = reinterpret_cast<const char*>(text);
    if (HWND pane = GetDlgItem(g_tabs[kTabSystem].page, IDC_LOG_PANE)) {
        AppendText(pane, line);
    } else if (EarlyLogLines().size() < kPaneTextLimit) {
        EarlyLogLines() += line;
    }
}

void ShowEarlyLogLines() {
    HWND pane = GetDlgItem(g_tabs[kTabSystem].page, IDC_LOG_PANE);
    if (!pane || EarlyLogLines().empty()) return;
    AppendText(pane, EarlyLogLines().c_str());
    std::string().swap(EarlyLogLines());
}

// A thread other than the user-interface thread waits while its text is appended there.
static void SendToLogPane(const char* text) {
    SendMessageA(g_mainWindow, CVM_APPEND_LOG, 0, reinterpret_cast<LPARAM>(text));
}

void AttachLogPane() { SetLogSink(SendToLogPane); }
