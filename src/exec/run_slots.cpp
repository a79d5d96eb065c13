#include "exec/run_slots.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "base/app_state.h"
#include "base/log.h"
#include "base/perf_clock.h"
#include "exec/run_command.h"
#include "exec/shared_block.h"
#include "platform/command_line.h"

static RunSlot g_slots[kRunSlotCount];

RunSlot& TheRunSlot(int slot) { return g_slots[slot]; }
bool IsRunSlot(int slot) { return slot >= 0 && slot < kRunSlotCount; }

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

static void SetSlotWords(RunSlot& slot, std::vector<std::string> words) {
    slot.words = std::move(words);
    snprintf(slot.commandLine, sizeof slot.commandLine, "%s", JoinCommandLine(slot.words).c_str());
}

int ClaimRunSlot(const std::vector<std::string>& words, const char* workFolder, const char* label) {
    int index = -1;
    for (int i = 0; i < kRunSlotCount && index < 0; i++)
        if (!g_slots[i].inUse && !g_slots[i].readerActive) index = i;
    if (index < 0) return -1;
    RunSlot& slot = g_slots[index];
    slot.inUse = 1;
    snprintf(slot.program, sizeof slot.program, "%s", words.empty() ? "" : words[0].c_str());
    snprintf(slot.workFolder, sizeof slot.workFolder, "%s", workFolder);
    snprintf(slot.label, sizeof slot.label, "%s", label);
    SetSlotWords(slot, words);
    snprintf(slot.scriptName, sizeof slot.scriptName, "%s", words.empty() ? "" : FileNameOf(words.back().c_str()));
    slot.slotIndex = index;
    slot.arguments[0] = 0;
    slot.debuggerAttached = 0;
    slot.runId = 0;  // the opener gives it the id of its history line
    // A slot that never ran holds zeros, and 0 is a valid descriptor on POSIX:
    // a launch must not close it as "the previous run's input". (A released
    // slot's input was closed when its tab closed.)
    slot.stdinWrite = slot.stdoutRead = plat::kNoPipe;
    AnnounceRunInSharedBlock(index);
    return index;
}

plat::PipeHandle LaunchSlotRun(RunSlot& slot) {
    if (slot.input) slot.input->Close(true);  // the input of the slot's previous run
    slot.input.reset();
    // The words go to the child as they are; only the user's arguments are split.
    std::vector<std::string> argv = slot.words;
    for (std::string& word : SplitCommandLine(slot.arguments)) argv.push_back(std::move(word));
    slot.startMs = PerfMilliseconds();
    plat::Child child;
    const char* failedStep = nullptr;
    uint32_t error = 0;
    if (!plat::StartChild(argv, slot.workFolder, &child, &failedStep, &error))
        LogStepFailure(failedStep, error);
    slot.startClock = static_cast<uint32_t>(clock() * 1000.0 / CLOCKS_PER_SEC);
    {
        std::lock_guard<std::mutex> hold(slot.childLock);
        slot.child = child.process;
    }
    slot.processId = child.process.id;
    slot.input = std::make_shared<InputQueue>(child.stdinWrite);
    slot.stdoutRead = child.stdoutRead;
    slot.running = 1;
    slot.readerActive = 1;
    return child.stdoutRead;
}

void AbandonSlotRun(RunSlot& slot, plat::PipeHandle output) {
    LogSystemError(plat::LastError());
    plat::ClosePipe(output);
    slot.running = 0;
    slot.readerActive = 0;
}

bool SlotRunIsLive(const RunSlot& slot) { return slot.running || slot.readerActive; }

bool StopSlotRun(RunSlot& slot) {
    {
        std::lock_guard<std::mutex> hold(slot.childLock);
        if (plat::TerminateChild(slot.child, 1)) return true;
    }
    LogSystemError(plat::LastError());
    LogMessage(" %s ", "TerminateProcess");
    return false;
}

bool SlotChildHasEnded(RunSlot& slot) {
    std::lock_guard<std::mutex> hold(slot.childLock);
    return plat::ChildHasEnded(slot.child);
}

void ReapSlotChild(RunSlot& slot) {
    std::lock_guard<std::mutex> hold(slot.childLock);
    plat::ReapChild(&slot.child);
}

void PrepareSlotRestart(RunSlot& slot, bool withDebugger) {
    char scriptPath[sizeof slot.workFolder + sizeof slot.scriptName];
    snprintf(scriptPath, sizeof scriptPath, "%s%s", slot.workFolder, slot.scriptName);
    if (slot.debuggerAttached && !withDebugger) {
        LogMessage("clearing debugger");
        SetSlotWords(slot, PlainScriptWords(g_settings.pypath, scriptPath));
        slot.debuggerAttached = 0;
    } else if (withDebugger && !slot.debuggerAttached) {
        LogMessage("adding debugger");
        SetSlotWords(slot, DebuggerWords(g_settings.pypath, g_libsFolder, scriptPath));
        slot.debuggerAttached = 1;
    }
    AnnounceRunInSharedBlock(slot.slotIndex);
}

int WriteToPipe(int index, const char* line) {
    RunSlot& slot = g_slots[index];
    if (slot.input && slot.input->Push(line, strlen(line))) return 1;
    LogMessage("\r\n%d: the input was not taken (the script closed it, or has not read %d bytes)", index,
               static_cast<int>(kInputQueueLimit));
    return 0;
}

bool ReleaseRunSlot(int index) {
    RunSlot& slot = g_slots[index];
    // Only a live run is terminated: the process id of an ended one may
    // already name another process.
    if (SlotRunIsLive(slot) && !StopSlotRun(slot)) {
        LogMessage("proc %d wont die//closing tab anyway", index);
        return false;
    }
    slot.running = 0;
    slot.inUse = 0;
    if (slot.input) slot.input->Close(true);
    slot.input.reset();
    return true;
}
