// The run slots' reader path with real children: output travels from each
// slot's reader thread to a sink, as it does to the run tabs' panes, while
// other slots start, end and are released.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/app_state.h"
#include "base/utf8_text.h"
#include "child_behaviours.h"
#include "exec/run_output.h"
#include "platform/command_line.h"

namespace {

// Panes by slot, as the user-interface thread keeps them; the readers call in
// from their own threads.
class RecordingSink final : public RunOutputSink {
public:
    size_t PaneLength(int slot) override {
        std::lock_guard<std::mutex> hold(mutex_);
        return panes_[slot].size();
    }
    void Show(int slot, const PaneBatch& batch) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (batch.EmptiesPane()) panes_[slot].clear();
        panes_[slot] += batch.Text();
        batches_[slot].push_back(batch.Text());
    }
    void OfferPackage(int slot, const char* package) override {
        std::lock_guard<std::mutex> hold(mutex_);
        offers_[slot].push_back(package);
    }
    void Ended(int slot, const char* line) override {
        std::lock_guard<std::mutex> hold(mutex_);
        panes_[slot] += line;
        ended_[slot]++;
    }
    std::string Pane(int slot) {
        std::lock_guard<std::mutex> hold(mutex_);
        return panes_[slot];
    }
    int Ends(int slot) {
        std::lock_guard<std::mutex> hold(mutex_);
        return ended_[slot];
    }
    std::vector<std::string> Batches(int slot) {
        std::lock_guard<std::mutex> hold(mutex_);
        return batches_[slot];
    }
    std::vector<std::string> Offers(int slot) {
        std::lock_guard<std::mutex> hold(mutex_);
        return offers_[slot];
    }

private:
    std::mutex mutex_;
    std::map<int, std::string> panes_;
    std::map<int, int> ended_;
    std::map<int, std::vector<std::string>> batches_;
    std::map<int, std::vector<std::string>> offers_;
};

// What the "numbered" child prints; its standard output is in text mode.
#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

std::string Numbered(const char* prefix, int count) {
    std::string text;
    char line[32];
    for (int i = 0; i < count; i++) {
        snprintf(line, sizeof line, "%s%07d%s", prefix, i, kLineEnd);
        text += line;
    }
    return text;
}

// Claims a slot for a child behaviour and starts its reader.
int StartSlot(const std::string& behaviour, const char* label, RunOutputSink& sink, std::vector<std::thread>* readers,
              const std::vector<std::string>& moreWords = {}, const char* arguments = "") {
    std::vector<std::string> words = SplitCommandLine(ChildCommandLine(behaviour).c_str());
    words.insert(words.end(), moreWords.begin(), moreWords.end());
    int slot = ClaimRunSlot(words, "", label);
    EXPECT_GE(slot, 0);
    if (slot < 0) return slot;
    RunSlot& run = TheRunSlot(slot);
    snprintf(run.arguments, sizeof run.arguments, "%s", arguments);
    plat::PipeHandle output = LaunchSlotRun(run);
    readers->emplace_back(ReadRunOutput, std::ref(run), output, std::ref(sink));
    return slot;
}

void WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(RunOutput, EveryByteLandsInItsOwnSlotWhileAnotherSlotIsReleased) {
    g_running = 1;
    RecordingSink sink;
    std::vector<std::thread> readers;
    // Below the pane's trim length, so every byte stays in the pane.
    constexpr int kFloodLines = 50000;
    ASSERT_LT(Numbered("a", kFloodLines).size(), kPaneTrimLength);
    int quiet = StartSlot("hang", "quiet.py", sink, &readers);
    int flood = StartSlot("numbered a " + std::to_string(kFloodLines) + " 250", "flood.py", sink, &readers);
    int witness = StartSlot("numbered w 3000", "witness.py", sink, &readers);
    ASSERT_TRUE(quiet >= 0 && flood >= 0 && witness >= 0);

    // The quiet run's tab closes while the flood is under way.
    WaitUntil([&] { return sink.Pane(flood).size() > 0 && sink.Pane(quiet).size() > 0; });
    EXPECT_LT(sink.Pane(flood).size(), Numbered("a", kFloodLines).size()) << "the flood was over before the close";
    EXPECT_TRUE(ReleaseRunSlot(quiet));
    for (std::thread& reader : readers) reader.join();

    const struct {
        int slot;
        std::string output;
    } expected[] = {{quiet, "hanging"}, {flood, Numbered("a", kFloodLines)}, {witness, Numbered("w", 3000)}};
    for (const auto& e : expected) {
        std::string pane = sink.Pane(e.slot);
        ASSERT_EQ(pane.compare(0, e.output.size(), e.output), 0) << "slot " << e.slot << " starts " << pane.substr(0, 60);
        EXPECT_NE(pane.find(" ended(runtime:", e.output.size()), std::string::npos) << pane.substr(e.output.size());
        EXPECT_EQ(sink.Ends(e.slot), 1);
        const RunSlot& run = TheRunSlot(e.slot);
        EXPECT_EQ(run.running, 0u);
        EXPECT_EQ(run.readerActive, 0u);
    }
    EXPECT_EQ(TheRunSlot(quiet).inUse, 0u) << "the released slot is free again";
    for (int slot : {flood, witness}) EXPECT_TRUE(ReleaseRunSlot(slot));
}

TEST(RunOutput, AMissingModuleIsOfferedForItsSlotUnlessTheLibraryHelpPrintedIt) {
    g_running = 1;
    const struct {
        const char* label;
        std::vector<std::string> offers;
    } cases[] = {{"uses_cv.py", {"cv2"}}, {"qv_libraryhelp.py", {}}};
    for (const auto& c : cases) {
        RecordingSink sink;
        std::vector<std::thread> readers;
        int slot = StartSlot("print ModuleNotFoundError: No module named 'cv2'", c.label, sink, &readers);
        ASSERT_GE(slot, 0);
        for (std::thread& reader : readers) reader.join();
        EXPECT_EQ(sink.Offers(slot), c.offers) << c.label;
        EXPECT_TRUE(ReleaseRunSlot(slot));
    }
}

// The child ends at once, and what it started (in a session of its own on
// POSIX, where a stop of the child's group cannot reach it) holds the output
// open for 8 s: the run still ends soon after the child.
TEST(RunOutput, ARunEndsSoonAfterItsChildWhileSomethingItStartedHoldsTheOutput) {
    g_running = 1;
    RecordingSink sink;
    std::vector<std::thread> readers;
    auto start = std::chrono::steady_clock::now();
    int slot = StartSlot("leave", "leaves.py", sink, &readers);
    ASSERT_GE(slot, 0);
    WaitUntil([&] { return sink.Ends(slot) > 0; });
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(took.count(), 5000) << "the run waited for the process that holds its output";
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(sink.Pane(slot).compare(0, 4, "left"), 0) << sink.Pane(slot);
    EXPECT_NE(sink.Pane(slot).find(" ended(runtime:"), std::string::npos);
    EXPECT_EQ(TheRunSlot(slot).running, 0u);
    EXPECT_TRUE(ReleaseRunSlot(slot));
}

// A child that never reads its input: 70 KB typed into it (more than a pipe
// holds) is taken at once, and stopping the run still ends it and its writer.
TEST(RunOutput, InputForAChildThatDoesNotReadNeverBlocksTheCallerAndStopStillWorks) {
    g_running = 1;
    RecordingSink sink;
    std::vector<std::thread> readers;
    int slot = StartSlot("hang", "deaf.py", sink, &readers);
    ASSERT_GE(slot, 0);
    RunSlot& run = TheRunSlot(slot);
    std::shared_ptr<InputQueue> input = run.input;
    ASSERT_TRUE(input);
    std::thread writer([input] { input->Run(); });
    WaitUntil([&] { return sink.Pane(slot) == "hanging"; });

    std::string paste(70 * 1024, 'x');
    paste += '\n';
    std::atomic<int> taken{-1};
    std::thread typist([&] {
        int writes = WriteToPipe(slot, paste.c_str());
        if (writes == 1) writes = WriteToPipe(slot, "and one more line\n") + 1;
        taken = writes;  // once, when both writes have returned
    });
    WaitUntil([&] { return taken >= 0; });
    EXPECT_EQ(taken, 2) << "the caller waited for the child to read";

    EXPECT_TRUE(StopSlotRun(run));  // also what frees a typist stuck in a write
    typist.join();
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(run.running, 0u);
    EXPECT_TRUE(ReleaseRunSlot(slot));
    WaitUntil([&] { return input->Finished(); });
    EXPECT_TRUE(input->Finished()) << "the writer still waits on an ended child";
    writer.join();
}

// A script's path reaches the child as one word, whatever it holds, and the
// user's arguments follow it as the Args box splits them.
TEST(RunOutput, TheScriptPathAndArgumentsReachTheChildAsTheyAre) {
    g_running = 1;
    for (const std::string& path : AwkwardPaths()) {
        RecordingSink sink;
        std::vector<std::thread> readers;
        int slot = StartSlot("words", "words.py", sink, &readers, {path}, "x \"y z\" a\\\"b");
        ASSERT_GE(slot, 0);
        for (std::thread& reader : readers) reader.join();
        std::string expected = "[" + path + "][x][y z][a\"b]";
        EXPECT_EQ(sink.Pane(slot).substr(0, expected.size()), expected) << path;
        EXPECT_TRUE(ReleaseRunSlot(slot));
    }
}

TEST(RunOutput, ACharacterSplitAcrossReadsIsShownWhole) {
    g_running = 1;
    RecordingSink sink;
    std::vector<std::thread> readers;
    // Each byte in a write of its own, far enough apart to come in a read of its own.
    int slot = StartSlot("bytewise 40", "split.py", sink, &readers);
    ASSERT_GE(slot, 0);
    for (std::thread& reader : readers) reader.join();
    std::string pane = sink.Pane(slot);
    EXPECT_EQ(pane.compare(0, strlen(kBytewiseText), kBytewiseText), 0) << pane;
    std::vector<std::string> batches = sink.Batches(slot);
    EXPECT_GT(batches.size(), 5u) << "the bytes came together, so nothing was split";
    for (const std::string& batch : batches)
        EXPECT_EQ(WholeUtf8Length(batch.data(), batch.size()), batch.size()) << "a batch ends inside a character: " << batch;
    EXPECT_TRUE(ReleaseRunSlot(slot));
}

}  // namespace
