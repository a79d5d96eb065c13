// The run slots: 20 records, one per script that runs in a tab. A slot is what
// is started, stopped, restarted and debugged; its reader thread (see
// run_output.h) hands the child's output to the tab that shows the slot.
//
// No window here: the run tab's window code is in runner.cpp, and the unit
// tests drive the slots with real children.
#pragma once

#include <stdint.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "exec/input_writer.h"
#include "platform/platform.h"

constexpr int kRunSlotCount = 20;
constexpr int kReadChunkBytes = 67898;  // at most this much is read (and appended) at a time
constexpr int kArgumentsRead = 248;     // characters taken from the Args box

struct RunSlot {
    std::atomic<uint32_t> debuggerAttached;  // the command line runs the script under the debugger
    char program[300];
    std::vector<std::string> words;  // the program and its options, without the user's arguments
    char commandLine[1200];          // the words as one line, for the log (a captured run starts this line)
    char scriptName[300];
    char label[52];          // the run tab's label, for recognising errors in its output
    char arguments[280];
    char workFolder[600];  // the script's folder, ending with a separator
    uint32_t startClock;
    double startMs;
    std::atomic<uint32_t> running;       // from launch until the reader sees the end of the output
    std::atomic<uint32_t> inUse;         // owned by a run tab
    std::atomic<uint32_t> readerActive;  // a reader thread still works on this slot
    int32_t slotIndex;
    void (*onFinished)(const char* output);
    void (*onChunk)(const char* chunk);  // each chunk as it arrives (a logged run's progress); may be null
    std::atomic<uint32_t> processId;  // for showing and CPU figures only
    // What ends and collects the child; the stopper and the reader take turns on it.
    std::mutex childLock;
    plat::ChildProcess child;
    uint32_t runId;
    char output[kReadChunkBytes + 200];
    plat::PipeHandle stdinWrite;  // a captured run's input; a run slot's goes to its writer
    // The run's input, written by the writer thread the launcher starts; set
    // and closed by the user-interface thread only.
    std::shared_ptr<InputQueue> input;
    plat::PipeHandle stdoutRead;  // owned by the run's reader thread
    double cpuSeconds;
    double cycleCount;
};

RunSlot& TheRunSlot(int slot);
bool IsRunSlot(int slot);

// Takes the first free slot for a new run of words (the program and its
// options) in workFolder, for a tab labelled label, and prepares it (not yet
// started). Returns the slot, or -1 when all slots are taken.
int ClaimRunSlot(const std::vector<std::string>& words, const char* workFolder, const char* label);

// Starts the slot's child (its input then waits in slot.input for a writer
// thread to run it) with its words and the user's arguments (split as a
// command line) as the child's argument vector. The slot is marked running and its reader active
// even when the launch failed: the reader then meets the end at once. Returns
// the child's output pipe, for the reader to own.
plat::PipeHandle LaunchSlotRun(RunSlot& slot);
// The reader could not be started: its pipe is closed and the slot is idle.
void AbandonSlotRun(RunSlot& slot, plat::PipeHandle output);

// Whether the slot's run is live (its child runs or its reader still works).
bool SlotRunIsLive(const RunSlot& slot);
// Terminates the slot's child; logs and returns false when it would not end.
bool StopSlotRun(RunSlot& slot);
// Whether the slot's child itself has ended (not yet collected).
bool SlotChildHasEnded(RunSlot& slot);
// Collects the slot's ended child; its record is empty afterwards, so a later
// stop cannot reach another process.
void ReapSlotChild(RunSlot& slot);
// Puts the debugger support script in or out of the slot's command line as
// withDebugger asks, and clears the slot's area of the shared block for the
// run that follows.
void PrepareSlotRestart(RunSlot& slot, bool withDebugger);

// Queues a line for the slot's standard input; 1 when it was taken. Never
// waits for the child to read.
int WriteToPipe(int slot, const char* line);

// Frees the slot of a closing tab, terminating a live child first. False when
// the child would not end (the slot then stays taken).
bool ReleaseRunSlot(int slot);
