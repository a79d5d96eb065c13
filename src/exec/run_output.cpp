#include "exec/run_output.h"

#include <stdio.h>

#include <chrono>
#include <thread>

#include "base/app_state.h"
#include "base/log.h"
#include "base/perf_clock.h"
#include "base/utf8_text.h"
#include "exec/error_recognition.h"

// How much a reader gathers before it shows a batch: a flood is shown at least
// every tenth of a second.
constexpr size_t kBatchBudgetBytes = 16u << 20;
constexpr double kBatchBudgetMs = 100;
// A writer that is still going refills the pipe within this; a quiet one
// gets its output shown this much later at most.
constexpr int kBatchWaitMs = 5;
// A chatty child must not flood the pane with tiny appends.
constexpr int kPauseAfterBatchMs = 20;

static void OfferKnownErrors(RunSlot& slot, const char* chunk, RunOutputSink& sink) {
    char package[kModuleNameCapacity];
    if (PackageToOffer(chunk, slot.label, package, sizeof package)) sink.OfferPackage(slot.slotIndex, package);
}

// Reads the next output into slot.output, NUL-terminated. A character that the
// read split waits in join for the bytes that finish it, so the pane never
// shows half of one; what still waits when the output ends is given as it is.
// 0 when the output ended.
static size_t ReadWholeCharacters(RunSlot& slot, plat::PipeHandle output, SplitCharacterJoin& join) {
    for (;;) {
        size_t held = join.Restore(slot.output);
        size_t n = plat::ReadPipe(output, slot.output + held, kReadChunkBytes);
        if (n == 0) {
            join = SplitCharacterJoin();
            if (held == 0) return 0;
            n = held;
        } else {
            n = join.Hold(slot.output, held + n);
            if (n == 0) continue;  // only part of a character so far
        }
        slot.output[n] = 0;
        return n;
    }
}

void ReadRunOutput(RunSlot& slot, plat::PipeHandle output, uint32_t processId, RunOutputSink& sink) {
    LogMessage("\r\n%d:%s started\r\n", slot.slotIndex, slot.commandLine);
    const int id = slot.slotIndex;
    SplitCharacterJoin join;
    bool ended = false;
    while (g_running && !ended) {
        if (slot.running != 1) break;  // stopped, or its tab was closed
        size_t n = ReadWholeCharacters(slot, output, join);
        if (n == 0) {
            ended = true;
            break;
        }
        // While more output is waiting, gather it: a flood then costs one pane
        // update per batch, not one per read.
        PaneBatch batch(sink.PaneLength(id));
        double batchStart = PerfMilliseconds();
        while (true) {
            OfferKnownErrors(slot, slot.output, sink);
            batch.Add(slot.output, n);
            if (batch.BytesAdded() >= kBatchBudgetBytes || PerfMilliseconds() - batchStart > kBatchBudgetMs ||
                !plat::WaitForPipeData(output, kBatchWaitMs))
                break;
            n = ReadWholeCharacters(slot, output, join);
            if (n == 0) {
                ended = true;
                break;
            }
        }
        sink.Show(id, batch);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(kPauseAfterBatchMs));
    }
    if (ended) LogMessage("\r\n%d:%s ended", id, slot.commandLine);
    char line[sizeof slot.scriptName + 64];
    snprintf(line, sizeof line, "\r\n%s ended(runtime:%.1lf ms)", slot.scriptName, PerfMilliseconds() - slot.startMs);
    plat::ClosePipe(output);
    slot.running = 0;
    sink.Ended(id, line);
    // The child is collected before the slot can take another run, so it leaves
    // no zombie and its process id is never mistaken for a later one.
    plat::ReapChild(processId);
    slot.readerActive = 0;
}
