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

// Once the child itself has ended, its output is read for this much longer at
// most: something it started that left its process group (a daemon, say) may
// hold the pipe open for ever, and the run must still end.
constexpr double kAfterChildEndsMs = 1500;
// How often a reader without output looks whether its run was stopped or its
// child ended.
constexpr int kIdleCheckMs = 100;

// Whether the child ended more than kAfterChildEndsMs ago (endedMs: when it was
// first seen ended, negative until then).
static bool ChildGoneTooLong(RunSlot& slot, double* endedMs) {
    if (*endedMs < 0 && SlotChildHasEnded(slot)) *endedMs = PerfMilliseconds();
    return *endedMs >= 0 && PerfMilliseconds() - *endedMs > kAfterChildEndsMs;
}

// Waits until output is waiting or the output ends; false when the run is
// over first: stopped, the program ending, or the child gone too long.
static bool AwaitOutput(RunSlot& slot, plat::PipeHandle output, double* childEndedMs) {
    while (!plat::WaitForPipeData(output, kIdleCheckMs))
        if (!g_running || slot.running != 1 || ChildGoneTooLong(slot, childEndedMs)) return false;
    return true;
}

static void OfferKnownErrors(RunSlot& slot, const char* chunk, RunOutputSink& sink) {
    char package[kModuleNameCapacity];
    if (PackageToOffer(chunk, slot.label, package, sizeof package)) sink.OfferPackage(slot.slotIndex, package);
}

// Reads once into slot.output, NUL-terminated, and gives how many bytes are
// ready to show: a character that the read split waits in join for the bytes
// that finish it, so the pane never shows half of one. *ended is set when the
// output ended; what still waited then is given as it is.
static size_t ReadWholeCharacters(RunSlot& slot, plat::PipeHandle output, SplitCharacterJoin& join, bool* ended) {
    size_t held = join.Restore(slot.output);
    size_t n = plat::ReadPipe(output, slot.output + held, kReadChunkBytes);
    if (n == 0) {
        *ended = true;
        join = SplitCharacterJoin();
        n = held;
    } else {
        n = join.Hold(slot.output, held + n);
    }
    slot.output[n] = 0;
    return n;
}

void ReadRunOutput(RunSlot& slot, plat::PipeHandle output, RunOutputSink& sink) {
    LogMessage("\r\n%d:%s started\r\n", slot.slotIndex, slot.commandLine);
    const int id = slot.slotIndex;
    SplitCharacterJoin join;
    bool ended = false;
    double childEndedMs = -1;
    while (g_running && !ended) {
        if (slot.running != 1) break;  // stopped, or its tab was closed
        if (ChildGoneTooLong(slot, &childEndedMs) || !AwaitOutput(slot, output, &childEndedMs)) {
            if (childEndedMs >= 0 && PerfMilliseconds() - childEndedMs > kAfterChildEndsMs) {
                LogMessage("\r\n%d: the script has ended, but a program it started holds its output open; "
                           "the run ends here", id);
                ended = true;
            }
            break;
        }
        size_t n = ReadWholeCharacters(slot, output, join, &ended);
        // While more output is waiting, gather it: a flood then costs one pane
        // update per batch, not one per read. A read may give nothing to show
        // yet (only the start of a character).
        PaneBatch batch(sink.PaneLength(id));
        double batchStart = PerfMilliseconds();
        while (true) {
            if (n > 0) {
                OfferKnownErrors(slot, slot.output, sink);
                batch.Add(slot.output, n);
            }
            if (ended || batch.BytesAdded() >= kBatchBudgetBytes || PerfMilliseconds() - batchStart > kBatchBudgetMs ||
                !plat::WaitForPipeData(output, kBatchWaitMs))
                break;
            n = ReadWholeCharacters(slot, output, join, &ended);
        }
        if (batch.BytesAdded() > 0) sink.Show(id, batch);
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
    ReapSlotChild(slot);
    slot.readerActive = 0;
}
