/*
 * Starts, stops and ends a tab's run on the user-interface thread. A run is launched first for its
 * output pipe, then gets a writer thread that feeds the slot's input queue and a reader thread
 * that hands output to the tab sink. Each thread receives a heap record that it owns once it has
 * started; when a start fails, the record is freed here instead.
 */
#include "exec/runner.h"

#include <windows.h>
#include <stdio.h>

#include <memory>

#include "base/log.h"
#include "base/tab_table.h"
#include "exec/panes.h"
#include "exec/run_output.h"
#include "platform/win32/handle.h"
#include "resources/resource.h"

// What the reader thread needs; StartRun creates it and the thread deletes it when reading ends.
struct ReaderStart {
    int slot;
    plat::PipeHandle output;
};

static DWORD WINAPI TabReaderThread(void* parameter) noexcept {
    std::unique_ptr<ReaderStart> start(static_cast<ReaderStart*>(parameter));
    ReadRunOutput(TheRunSlot(start->slot), start->output, TabOutputSink());
    return 0;
}

static DWORD WINAPI InputWriterThread(void* parameter) noexcept {
    // The thread holds its own copy of the shared pointer, so the queue stays alive while it
    // writes even after the slot's input is replaced or closed.
    std::unique_ptr<std::shared_ptr<InputQueue>> input(static_cast<std::shared_ptr<InputQueue>*>(parameter));
    (*input)->Run();
    return 0;
}

// Typed input reaches the child through a writer of its own, never from this thread.
static void StartInputWriter(RunSlot& slot) {
    auto input = std::make_unique<std::shared_ptr<InputQueue>>(slot.input);
    if (plat::StartThread(InputWriterThread, input.get())) {
        input.release();  // the writer owns it now
        return;
    }
    // Without a writer thread the queue is closed and run on this thread instead, so the run is
    // not left with an input queue that nobody serves.
    LogSystemError(plat::LastError());
    slot.input->Close(true);
    slot.input->Run();  // closes the pipe at once
}

static void StartRun(RunSlot& slot) {
    // Launching comes first because it yields the output pipe that the reader thread will own.
    plat::PipeHandle output = LaunchSlotRun(slot);
    StartInputWriter(slot);
    auto start = std::make_unique<ReaderStart>(ReaderStart{slot.slotIndex, output});
    if (plat::StartThread(TabReaderThread, start.get()))
        start.release();  // the reader owns it now
    else
        AbandonSlotRun(slot, output);
}

int AllocateRunSlot(const std::vector<std::string>& words, const char* workFolder, bool defer, int tabIndex) {
    // A negative tabIndex means no tab, so the slot gets an empty label and no tab records it.
    // With defer set, the slot is only claimed and prepared.
    int index = ClaimRunSlot(words, workFolder, tabIndex >= 0 ? g_tabs[tabIndex].label : "");
    if (index < 0) return -1;
    if (tabIndex >= 0) g_tabs[tabIndex].slotId = index;
    ClearRunPane(index);
    if (!defer) StartRun(TheRunSlot(index));
    return index;
}

void ToggleRun(int index, bool withDebugger) {
    if (!IsRunSlot(index)) return;
    RunSlot& slot = TheRunSlot(index);
    if (SlotRunIsLive(slot)) {
        // A running script is only stopped; the next request starts it again.
        StopSlotRun(slot);
        ClearRunPane(index);
        Sleep(10);
        return;
    }
    PrepareSlotRestart(slot, withDebugger);
    ClearRunPane(index);
    // The slot is marked running and its button reads Stop before the threads start.
    slot.running = 1;
    SetRunButtonLabel(index, kLabelStop);
    LogMessage("restarting:%d", index);
    StartRun(slot);
}

void ReadRunArgs(int tabIndex) {
    int slot = g_tabs[tabIndex].slotId;
    if (!TabTable::IsScriptIndex(tabIndex) || !IsRunSlot(slot)) return;
    // Room for kArgumentsRead characters and the NUL; the copy always fits, since run.arguments
    // holds 280 bytes.
    char text[kArgumentsRead + 1] = "";
    GetDlgItemTextA(g_tabs[tabIndex].page, IDC_ARGS, text, sizeof text);
    RunSlot& run = TheRunSlot(slot);
    snprintf(run.arguments, sizeof run.arguments, "%s", text);
}

int EndTabRun(int tabIndex) {
    if (!TabTable::IsScriptIndex(tabIndex) || !g_tabs[tabIndex].page) return 0;
    int slot = g_tabs[tabIndex].slotId;
    // A child that would not end keeps its slot, yet the tab is still reported closable (1), with
    // a note in its pane.
    if (IsRunSlot(slot) && !ReleaseRunSlot(slot)) AppendRunPane(slot, "proc %d wont die", slot);
    return 1;
}
