/*
 * Checks that PaneBatch, which folds a run of output chunks into one text and a flag saying
 * whether the pane must be emptied first, leaves a pane exactly as appending the chunks one at a
 * time would. One test compares both paths over 200 seeded random rounds. The other pins the flag
 * and the text for hand-picked cases.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "exec/pane_batch.h"

namespace {

// The pane as it is when every chunk is appended by itself: emptied before an
// append once longer than the trim length, and after a chunk with the marker.
std::string AppendOneByOne(std::string pane, const std::vector<std::string>& chunks) {
    for (const std::string& chunk : chunks) {
        // The trim check looks at the pane before the chunk goes in, so a pane can pass
        // kPaneTrimLength by one whole chunk and is emptied only on the next append.
        if (pane.size() > kPaneTrimLength) pane.clear();
        pane += chunk;
        // The marker clears after the append, so the whole chunk goes, including any text after
        // the marker.
        if (chunk.find(kClearMarker) != std::string::npos) pane.clear();
    }
    return pane;
}

std::string AppendAsBatch(const std::string& pane, const std::vector<std::string>& chunks) {
    // The batch is given only the pane's length. The old content is kept or dropped here by the
    // flag, as a sink would do.
    PaneBatch batch(pane.size());
    for (const std::string& chunk : chunks) batch.Add(chunk.data(), chunk.size());
    return (batch.EmptiesPane() ? std::string() : pane) + batch.Text();
}

TEST(PaneBatch, LeavesThePaneAsAppendingEachChunkWould) {
    // A fixed seed makes a failing round reproducible; its number is printed with the failure.
    std::mt19937 random(7);
    for (int round = 0; round < 200; round++) {
        // Lengths run from 0 to kPaneTrimLength + 99999, so some panes start over the trim length
        // and others reach it within the batch.
        std::string pane(random() % (kPaneTrimLength + 100000), 'p');
        std::vector<std::string> chunks;
        int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; i++) {
            std::string chunk(1 + random() % 67898, static_cast<char>('a' + i % 26));
            // About one chunk in 25 carries the marker in its middle.
            if (random() % 25 == 0) chunk.insert(chunk.size() / 2, kClearMarker);
            chunks.push_back(chunk);
        }
        ASSERT_EQ(AppendAsBatch(pane, chunks), AppendOneByOne(pane, chunks)) << "round " << round;
    }
}

TEST(PaneBatch, KeepsOnlyWhatFollowsTheLastEmptying) {
    const struct {
        const char* name;
        size_t paneLength;
        std::vector<std::string> chunks;
        bool empties;
        std::string text;
    } cases[] = {
        {"a trickle is shown whole", 10, {"a\n", "b\n"}, false, "a\nb\n"},
        {"a full pane is emptied first", kPaneTrimLength + 1, {"a", "b"}, true, "ab"},
        {"the marker's chunk vanishes with what came before", 0, {"a", std::string("b") + kClearMarker, "c"}, true,
         "c"},
        {"the pane fills up within the batch", kPaneTrimLength - 1, {"xx", "y"}, true, "y"},
    };
    // In the last case the pane starts at kPaneTrimLength - 1, and "xx" takes it to
    // kPaneTrimLength + 1, over the limit. It is therefore emptied before "y", and only "y" is
    // left.
    for (const auto& c : cases) {
        PaneBatch batch(c.paneLength);
        for (const std::string& chunk : c.chunks) batch.Add(chunk.data(), chunk.size());
        EXPECT_EQ(batch.EmptiesPane(), c.empties) << c.name;
        EXPECT_EQ(batch.Text(), c.text) << c.name;
    }
}

}  // namespace
