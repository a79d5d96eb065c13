// The process runner: 20 run slots, one per script that runs in a tab. A slot
// is what is started, stopped, restarted and debugged; a reader thread per run
// copies the child's output into the tab's pane.
#pragma once

#include <stdint.h>

#include <atomic>

#include "platform/platform.h"

constexpr int kRunSlotCount = 20;
constexpr int kReadChunkBytes = 67898;  // at most this much is read (and appended) at a time
constexpr int kArgumentsRead = 248;     // characters taken from the Args box

struct RunSlot {
    std::atomic<uint32_t> debuggerAttached;  // the command line runs the script under the debugger
    char program[300];
    char commandLine[1200];  // without the user's arguments
    char scriptName[300];
    char arguments[280];
    char workFolder[600];  // the script's folder, ending with a separator
    uint32_t startClock;
    double startMs;
    std::atomic<uint32_t> running;       // from launch until the reader sees the end of the output
    std::atomic<uint32_t> inUse;         // owned by a run tab
    std::atomic<uint32_t> readerActive;  // a reader thread still works on this slot
    uint32_t readerThreadId;
    int32_t slotIndex;
    void (*onFinished)(const char* output);
    void (*onChunk)(const char* chunk);  // each chunk as it arrives (a logged run's progress); may be null
    std::atomic<uint32_t> processId;
    uint32_t runId;
    char output[kReadChunkBytes + 200];
    plat::PipeHandle stdinWrite;  // used by the user-interface thread only
    plat::PipeHandle stdoutRead;  // owned by the run's reader thread
    double cpuSeconds;
    double cycleCount;
};

RunSlot& TheRunSlot(int slot);

// Takes the first free slot for a new run of program with options in
// workFolder, shows it in tab tabIndex and, unless deferred, starts it.
// Returns the slot, or -1 when all slots are taken.
int AllocateRunSlot(const char* program, const char* options, const char* workFolder, bool defer, int tabIndex);

// Stops a running slot; otherwise switches the debugger on or off as asked and
// starts the slot again.
void ToggleRun(int slot, bool withDebugger);

// Copies the tab's Args box into its slot's arguments.
void ReadRunArgs(int tabIndex);

// Writes a line to the slot's standard input; 1 on success.
int WriteToPipe(int slot, const char* line);

// Ends the run of a script tab that is closing: kills a live child and frees
// its slot. Returns 0 for a fixed or empty tab, which is not to be closed.
int EndTabRun(int tabIndex);
