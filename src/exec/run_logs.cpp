/*
 * Copies one slot's area of the shared block, formats it and appends the text to that slot's run
 * pane. A missing block or an out-of-range slot does nothing.
 */
#include "exec/run_logs.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "exec/panes.h"
#include "exec/runner.h"
#include "exec/shared_block.h"

constexpr size_t kRunLogsBuffer = 68108;

void ShowRunLogs(int slot) {
    SharedBlock* block = TheSharedBlock();
    if (!block || slot < 0 || slot >= kSlotAreaCount) return;
    // A snapshot: the script may go on writing meanwhile.
    std::unique_ptr<SlotArea> area(new SlotArea);
    memcpy(area.get(), &block->slots[slot], sizeof *area);
    std::unique_ptr<char[]> text(new char[kRunLogsBuffer]());
    FormatRunLogs(*area, text.get(), kRunLogsBuffer);
    // Passing the text through "%s" keeps any '%' it contains from being read as a format.
    AppendRunPane(slot, "%s", text.get());
}
