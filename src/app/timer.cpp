// The periodic timer. Hotkeys are not registered with the system: every tick
// reads the key states and turns a press into the command a button would send.
//
// The timer ticks every 10 ms while anything moves: a key is down or waiting
// for its release, an installer or transfer runs, or the keys are read from
// anywhere. Otherwise it ticks every 100 ms, because under Wine each tick
// costs a round trip through the server whether or not it has work; a key
// pressed in one of the program's windows brings the fast tick back at once.
#include "app/timer.h"

#include <stdio.h>
#include <string.h>

#include "app/cpu_meter.h"
#include "app/hotkey_poll.h"
#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/perf_clock.h"
#include "base/tab_table.h"
#include "catalogue/scripts_page.h"
#include "exec/panes.h"
#include "exec/runner.h"
#include "installers/installers.h"
#include "online/transfer_progress.h"
#include "platform/platform.h"
#include "pyenv/interpreter.h"
#include "resources/resource.h"

std::atomic<HWND> g_focusRequest{nullptr};
std::atomic<int32_t> g_refreshPending{0};

namespace {

constexpr UINT kTickMs = 10;
constexpr UINT kQuietTickMs = 100;
constexpr double kInstallersDelayMs = 1000;  // after start, so the main window is up first
constexpr double kProgressStepMs = 100;
constexpr int kProgressPositions = 110;      // 0-109 over a 0-90 range: the bar fills, then restarts
constexpr double kCpuSampleMs = 1000;

struct TimerState {
    double lastProgressStep;
    int progressPosition;
    double lastCpuSample;
    int32_t shownTransfer = kTransferIdle;  // the text is written only when it changes
    HotkeyPoll hotkeys;
    TimerCost cost;
    UINT_PTR id;
    UINT period;
};
TimerState g_timer;
// The main window or one of the windows it owns is in front.
bool g_programInFront;

// 1: the deferred Installers dialog when start-up found no interpreter.
void ShowDeferredInstallers() {
    if (g_interpreterMissing != 1 || PerfMilliseconds() <= kInstallersDelayMs) return;
    g_interpreterMissing = 0;
    g_installersFromMenu = 0;
    ShowInstallersDialog(g_mainWindow);
}

// 2: the progress bar moves while an installer runs.
void StepProgress() {
    if (g_installing != 1) return;
    double now = PerfMilliseconds();
    if (now - g_timer.lastProgressStep <= kProgressStepMs) return;
    SendMessageA(g_progressBar, PBM_SETPOS, g_timer.progressPosition, 0);
    g_timer.progressPosition = (g_timer.progressPosition + 1) % kProgressPositions;
    g_timer.lastProgressStep = now;
}

// 3: focus that a worker asked for.
void TakeFocusRequest() {
    if (HWND window = g_focusRequest.exchange(nullptr)) SetFocus(window);
}

// 4 and 6: the transfer's kilobytes, in the status strip and on the Settings
// page; written only when they changed. True when text holds a new figure.
bool TransferMoved(char* text, size_t cap) {
    int32_t progress = g_transferProgress;
    if (progress < 0 || progress == g_timer.shownTransfer) return false;
    g_timer.shownTransfer = progress;
    snprintf(text, cap, ":%d K", progress / 1000);
    return true;
}

// 5: list refreshes that a worker asked for.
void TakeRefreshRequest() {
    if (g_refreshPending != 1) return;
    RefreshScriptLists();
    g_refreshPending = 0;
}

#ifndef CORVANE_LITE
// Sampling 20 tabs every second stays cheap when unchanged displays are left alone.
void ShowDisplay(HWND display, bool show) {
    bool shown = (GetWindowLongA(display, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != show) ShowWindow(display, show ? SW_SHOW : SW_HIDE);
}

// 7: each running script's share of the machine, once a second.
void SampleCpu() {
    if (g_settings.showCpu != 1) return;
    double now = PerfMilliseconds();
    double interval = now - g_timer.lastCpuSample;
    if (interval <= kCpuSampleMs) return;
    g_timer.lastCpuSample = now;
    g_tabs.ForEachScriptTab([interval](int, const TabRecord& tab) {
        HWND display = GetDlgItem(tab.page, IDC_CPU);
        if (tab.slotId < 0) {
            ShowDisplay(display, false);
            return;
        }
        RunSlot& slot = TheRunSlot(tab.slotId);
        ShowDisplay(display, slot.running == 1);
        double cpu, work;
        plat::SampleProcessCpu(slot.processId, &cpu, &work);
        slot.cpuSeconds = cpu;
        double previous = slot.cycleCount;
        slot.cycleCount = work;
        char text[64];
        snprintf(text, sizeof text, "CPU:%f%%", CpuPercent(cpu, work, previous, g_processorCount, interval));
        char shown[sizeof text];
        if (GetWindowTextA(display, shown, sizeof shown) == 0 || strcmp(shown, text) != 0)
            SetWindowTextA(display, text);
    });
}
#else
void SampleCpu() {}  // the 32-bit program has no CPU meter
#endif

// 8: output that arrived on the page on show takes the focus there.
void FocusWrittenPane() {
    if (g_lastWrittenTab != g_tabs.current || g_settings.editorMode) return;
    SetFocus(GetDlgItem(g_tabs[g_tabs.current].page, IDC_OUTPUT));
    g_lastWrittenTab = -1;
}

bool KeyDown(int code) { return code != 0 && (GetAsyncKeyState(code) & 0x8000) != 0; }

// 9: the keys are read while the program is in front, or from anywhere with
// "F5 = Restart" ticked. The run page's buttons act through their own clicks,
// so only keys are read here.
bool ReadKeys(KeysDown* keys) {
    if (!g_programInFront && g_settings.globalHotkeys != 1) return false;
    keys->debug = KeyDown(g_settings.debugKeyCode);
    keys->restart = !keys->debug && KeyDown(g_settings.restartKeyCode);
    keys->del = !keys->debug && !keys->restart && KeyDown(g_settings.deleteKeyCode);
    return true;
}

// 10: Delete goes to the Scripts page when it is on show in front; the others
// to the script page on show.
void Dispatch(int command) {
    if (command == kHotkeyDelete) {
        if (g_tabs.current == kTabScripts && GetForegroundWindow() == g_mainWindow)
            PostMessageA(g_tabs[kTabScripts].page, WM_COMMAND, command, 0);
    } else if (g_tabs.current >= kFixedTabCount && g_tabs[g_tabs.current].page) {
        PostMessageA(g_tabs[g_tabs.current].page, WM_COMMAND, command, 0);
    }
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) noexcept;

void SetPeriod(UINT period) {
    if (period == g_timer.period) return;
    g_timer.period = period;
    g_timer.id = SetTimer(nullptr, g_timer.id, period, Tick);  // the same id replaces the timer
}

// Whether the next tick may wait the quiet period.
bool Quiet(bool keyHeld) {
    return !keyHeld && !g_timer.hotkeys.Pending() && g_settings.globalHotkeys != 1 && g_installing != 1 &&
           g_transferProgress == kTransferIdle && g_interpreterMissing != 1;
}

int HotkeyFor(WPARAM key) {
    if (key == 0) return 0;
    if (key == static_cast<WPARAM>(g_settings.debugKeyCode)) return kHotkeyDebug;
    if (key == static_cast<WPARAM>(g_settings.restartKeyCode)) return kHotkeyRestart;
    if (key == static_cast<WPARAM>(g_settings.deleteKeyCode)) return kHotkeyDelete;
    return 0;
}

// Any key going down in the program's windows, dialogs included, brings the
// fast tick back; a hotkey is also handed to the poll, since a tap may end
// before the first fast tick reads the key state.
LRESULT CALLBACK KeyWakesTimer(int code, WPARAM key, LPARAM flags) noexcept {
    bool down = (flags & 0x80000000) == 0;
    bool repeat = (flags & 0x40000000) != 0;  // held keys repeat; only the first press counts
    if (code == HC_ACTION && down) {
        if (!repeat) g_timer.hotkeys.Press(HotkeyFor(key));
        SetPeriod(kTickMs);
    }
    return CallNextHookEx(nullptr, code, key, flags);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) noexcept {
    double start = PerfMilliseconds();
    ShowDeferredInstallers();
    StepProgress();
    TakeFocusRequest();
    char transfer[32];
    bool transferMoved = TransferMoved(transfer, sizeof transfer);
    if (transferMoved) SetDlgItemTextA(g_mainWindow, IDC_STATUS_MIDDLE, transfer);
    TakeRefreshRequest();
    if (transferMoved) SetDlgItemTextA(g_tabs[kTabSettings].page, IDC_TRANSFER_STATUS, transfer);
    SampleCpu();
    FocusWrittenPane();
    KeysDown keys{};
    int command = g_timer.hotkeys.Tick(ReadKeys(&keys) ? &keys : nullptr);
    if (command) Dispatch(command);
    SetPeriod(Quiet(keys.debug || keys.restart || keys.del) ? kQuietTickMs : kTickMs);
    g_timer.cost.ticks++;
    double spent = PerfMilliseconds() - start;
    g_timer.cost.milliseconds += spent;
    if (spent > g_timer.cost.longest) g_timer.cost.longest = spent;
}

}  // namespace

void SetProgramInFront(bool inFront) { g_programInFront = inFront; }

void StartTimer() {
    SetPeriod(kTickMs);
    SetWindowsHookExA(WH_KEYBOARD, KeyWakesTimer, nullptr, GetCurrentThreadId());
}

TimerCost TimerCostSoFar() { return g_timer.cost; }
