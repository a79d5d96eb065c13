#include "exec/runner.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "base/app_state.h"
#include "base/log.h"
#include "base/perf_clock.h"
#include "base/tab_table.h"
#include "exec/pane_batch.h"
#include "exec/panes.h"
#include "exec/run_command.h"
#include "exec/shared_block.h"
#include "resources/resource.h"

static RunSlot g_slots[kRunSlotCount];

RunSlot& TheRunSlot(int slot) { return g_slots[slot]; }

static void LogStepFailure(const char* step, uint32_t error) {
    char text[1256] = "";
    plat::ErrorText(error, text, sizeof text);
    LogMessage("\r\nee:%s failed with error %d: %s ", step, static_cast<int>(error), text);
}

// A run starts in a clean area of the shared block, and scripts find their
// slot through the last-started field.
static void AnnounceRunInSharedBlock(int slot) {
    if (SharedBlock* block = TheSharedBlock()) {
        block->lastStartedSlot = static_cast<uint32_t>(slot);
        memset(&block->slots[slot], 0, sizeof block->slots[slot]);
    }
}

// How much a reader gathers before it shows a batch: a flood is shown at least
// every tenth of a second.
constexpr size_t kBatchBudgetBytes = 16u << 20;
constexpr double kBatchBudgetMs = 100;
// A writer that is still going refills the pipe within this; a quiet one
// gets its output shown this much later at most.
constexpr int kBatchWaitMs = 5;

struct ReaderStart {
    int slot;
    plat::PipeHandle output;
    uint32_t processId;
};

static DWORD WINAPI TabReaderThread(void* parameter) {
    ReaderStart start = *static_cast<ReaderStart*>(parameter);
    delete static_cast<ReaderStart*>(parameter);
    RunSlot& slot = g_slots[start.slot];
    LogMessage("\r\n%d:%s started\r\n", slot.slotIndex, slot.commandLine);
    uint32_t id = static_cast<uint32_t>(start.slot);
    bool ended = false;
    while (g_running && !ended) {
        if (slot.running != 1) break;  // stopped, or its tab was closed
        size_t n = plat::ReadPipe(start.output, slot.output, kReadChunkBytes);
        if (n == 0) {
            ended = true;
            break;
        }
        // While more output is waiting, gather it: a flood then costs one pane
        // update per batch, not one per read.
        PaneBatch batch(RunPaneLength(id));
        double batchStart = PerfMilliseconds();
        while (true) {
            slot.output[n] = 0;
            RecognizeErrors(id, slot.output);
            batch.Add(slot.output, n);
            if (batch.BytesAdded() >= kBatchBudgetBytes || PerfMilliseconds() - batchStart > kBatchBudgetMs ||
                !plat::WaitForPipeData(start.output, kBatchWaitMs))
                break;
            n = plat::ReadPipe(start.output, slot.output, kReadChunkBytes);
            if (n == 0) {
                ended = true;
                break;
            }
        }
        AppendRunOutput(id, batch);
        if (!ended) Sleep(20);  // a chatty child must not flood the pane with tiny appends
    }
    if (ended) LogMessage("\r\n%d:%s ended", slot.slotIndex, slot.commandLine);
    AppendRunPane(static_cast<uint32_t>(start.slot), "\r\n%s ended(runtime:%.1lf ms)", slot.scriptName,
                  PerfMilliseconds() - slot.startMs);
    plat::ClosePipe(start.output);
    slot.running = 0;
    SetRunButtonLabel(start.slot, kLabelRestart);
    // The child is collected before the slot can take another run, so it leaves
    // no zombie and its process id is never mistaken for a later one.
    plat::ReapChild(start.processId);
    slot.readerActive = 0;
    return 0;
}

static void StartRun(RunSlot& slot) {
    plat::ClosePipe(slot.stdinWrite);  // the input of the slot's previous run
    slot.stdinWrite = plat::kNoPipe;
    char commandLine[sizeof slot.commandLine + sizeof slot.arguments + 2];
    snprintf(commandLine, sizeof commandLine, "%s %s", slot.commandLine, slot.arguments);
    slot.startMs = PerfMilliseconds();
    plat::Child child;
    const char* failedStep = nullptr;
    uint32_t error = 0;
    if (!plat::StartChild(commandLine, slot.workFolder, &child, &failedStep, &error))
        LogStepFailure(failedStep, error);
    slot.startClock = static_cast<uint32_t>(clock() * 1000.0 / CLOCKS_PER_SEC);
    slot.processId = child.processId;
    slot.stdinWrite = child.stdinWrite;
    slot.stdoutRead = child.stdoutRead;
    // Marked running even when the launch failed: the reader then meets the end
    // at once and the pane gets its runtime line.
    slot.running = 1;
    slot.readerActive = 1;
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, TabReaderThread, new ReaderStart{slot.slotIndex, child.stdoutRead,
                                                                             child.processId},
                                 0, &threadId);
    slot.readerThreadId = threadId;
    if (thread) {
        CloseHandle(thread);
    } else {
        LogSystemError(plat::LastError());
        plat::ClosePipe(child.stdoutRead);
        slot.running = 0;
        slot.readerActive = 0;
    }
}

int AllocateRunSlot(const char* program, const char* options, const char* workFolder, bool defer, int tabIndex) {
    int index = -1;
    for (int i = 0; i < kRunSlotCount && index < 0; i++)
        if (!g_slots[i].inUse && !g_slots[i].readerActive) index = i;
    if (index < 0) return -1;
    RunSlot& slot = g_slots[index];
    slot.inUse = 1;
    snprintf(slot.program, sizeof slot.program, "%s", program);
    snprintf(slot.workFolder, sizeof slot.workFolder, "%s", workFolder);
    BuildCommandLine(program, options, slot.commandLine, sizeof slot.commandLine);
    ScriptNameOf(slot.commandLine, slot.scriptName, sizeof slot.scriptName);
    slot.slotIndex = index;
    slot.arguments[0] = 0;
    slot.debuggerAttached = 0;
    slot.runId = 0;  // the opener gives it the id of its history line
    // A slot that never ran holds zeros, and 0 is a valid descriptor on POSIX:
    // StartRun must not close it as "the previous run's input". (A released
    // slot's input was closed when its tab closed.)
    slot.stdinWrite = slot.stdoutRead = plat::kNoPipe;
    if (tabIndex >= 0) g_tabs[tabIndex].slotId = index;
    ClearRunPane(static_cast<uint32_t>(index));
    AnnounceRunInSharedBlock(index);
    if (!defer) StartRun(slot);
    return index;
}

void ToggleRun(int index, bool withDebugger) {
    if (index < 0 || index >= kRunSlotCount) return;
    RunSlot& slot = g_slots[index];
    if (slot.running || slot.readerActive) {
        // A running script is only stopped; the next request starts it again.
        if (!plat::TerminateChild(slot.processId, 1)) {
            LogSystemError(plat::LastError());
            LogMessage(" %s ", "TerminateProcess");
        }
        ClearRunPane(static_cast<uint32_t>(index));
        Sleep(10);
        return;
    }
    char scriptPath[sizeof slot.workFolder + sizeof slot.scriptName];
    snprintf(scriptPath, sizeof scriptPath, "%s%s", slot.workFolder, slot.scriptName);
    if (slot.debuggerAttached && !withDebugger) {
        LogMessage("clearing debugger");
        PlainScriptCommandLine(g_settings.pypath, scriptPath, slot.commandLine, sizeof slot.commandLine);
        slot.debuggerAttached = 0;
    } else if (withDebugger && !slot.debuggerAttached) {
        LogMessage("adding debugger");
        DebuggerCommandLine(g_settings.pypath, g_libsFolder, scriptPath, slot.commandLine, sizeof slot.commandLine);
        slot.debuggerAttached = 1;
    }
    ClearRunPane(static_cast<uint32_t>(index));
    AnnounceRunInSharedBlock(index);
    slot.running = 1;
    SetRunButtonLabel(index, kLabelStop);
    LogMessage("restarting:%d", index);
    StartRun(slot);
}

void ReadRunArgs(int tabIndex) {
    int slot = g_tabs[tabIndex].slotId;
    if (tabIndex < kFixedTabCount || slot < 0 || slot >= kRunSlotCount) return;
    char text[kArgumentsRead + 1] = "";
    GetDlgItemTextA(g_tabs[tabIndex].page, IDC_ARGS, text, sizeof text);
    snprintf(g_slots[slot].arguments, sizeof g_slots[slot].arguments, "%s", text);
}

int WriteToPipe(int index, const char* line) {
    RunSlot& slot = g_slots[index];
    size_t written = 0;
    if (plat::WritePipe(slot.stdinWrite, line, strlen(line), &written)) {
        LogMessage("\r\nwrote %d:%s", static_cast<int>(written), line);
        return 1;
    }
    LogSystemError(plat::LastError());
    LogMessage(" %s ", "WriteToPipe");
    plat::ClosePipe(slot.stdinWrite);
    slot.stdinWrite = plat::kNoPipe;
    return 0;
}

int EndTabRun(int tabIndex) {
    if (tabIndex < kFixedTabCount || tabIndex >= kTabRecordCount || !g_tabs[tabIndex].page) return 0;
    int index = g_tabs[tabIndex].slotId;
    if (index >= 0 && index < kRunSlotCount) {
        RunSlot& slot = g_slots[index];
        // Only a live run is terminated: the process id of an ended one may
        // already name another process.
        bool live = slot.running || slot.readerActive;
        if (!live || plat::TerminateChild(slot.processId, 1)) {
            slot.running = 0;
            slot.inUse = 0;
            plat::ClosePipe(slot.stdinWrite);
            slot.stdinWrite = plat::kNoPipe;
        } else {
            AppendRunPane(static_cast<uint32_t>(index), "proc %d wont die", index);
            LogSystemError(plat::LastError());
            LogMessage(" %s ", "TerminateProcess");
            LogMessage("proc %d wont die//closing tab anyway", index);
        }
    }
    return 1;
}
