/*
 * Checks LogMessage through a sink set with SetLogSink: four threads log 500 numbered lines each
 * and every text must reach the sink whole, and a text longer than the buffer must arrive cut to
 * kLogFormatBuffer minus one characters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"

namespace {

std::atomic<int> g_lines;
std::atomic<int> g_badLines;

void CountingSink(const char* text) {
    // Every call formats into its own buffer: a line must arrive whole.
    std::string line(text);
    if (line.size() != 12 || line.compare(0, 5, "line ") != 0) g_badLines++;
    g_lines++;
}

TEST(LogMessage, ReaderThreadsLogConcurrentlyWithoutMixingLines) {
    g_lines = 0;
    g_badLines = 0;
    SetLogSink(CountingSink);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; i++) LogMessage("line %d:%05d", t, i);
        });
    for (std::thread& thread : threads) thread.join();
    SetLogSink(nullptr);
    EXPECT_EQ(g_lines.load(), 2000);
    EXPECT_EQ(g_badLines.load(), 0);
}

TEST(LogMessage, LongTextsAreCutAtTheFormattingBuffer) {
    static std::string received;
    SetLogSink([](const char* text) { received = text; });
    std::string huge(kLogFormatBuffer + 500, 'x');
    LogMessage("%s", huge.c_str());
    SetLogSink(nullptr);
    EXPECT_EQ(received.size(), static_cast<size_t>(kLogFormatBuffer - 1));
}

}  // namespace
