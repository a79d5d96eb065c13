/*
 * Exercises capturing a child's output: synchronous capture of a child that floods its output,
 * with and without passing the cut limit, and an empty text when the program is missing. It then
 * checks how asynchronous chunks accumulate against their limit, and that the asynchronous reader
 * hands its output to the callback and then calls the refresh hook. The Sysexec tests cover how
 * listener output lines become requests and how those requests queue. Children are started through
 * ChildCommandLine with a behaviour word and its arguments.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/app_state.h"
#include "child_behaviours.h"
#include "exec/captured_run.h"

namespace {

TEST(CapturedRun, SynchronousCaptureReadsTheWholeOutput) {
    // 1,500,000 bytes stays under the cut, so the whole flood arrives and strlen agrees with
    // length, with no NUL anywhere inside.
    CapturedText out = CaptureRunSync(ChildCommandLine("flood 1500000").c_str());
    EXPECT_FALSE(out.cut);
    ASSERT_EQ(out.length, 1500000u);
    EXPECT_EQ(strlen(out.text), out.length);
    EXPECT_EQ(std::string(out.text, 3), "xxx");
}

TEST(CapturedRun, SynchronousCaptureIsCutAfterTheReadThatPassesTheLimit) {
    // 5,000,000 bytes passes kCaptureCutBytes, and the cut only comes after the read that crosses
    // it, so length lands above that limit but within kCaptureReadRoom.
    CapturedText out = CaptureRunSync(ChildCommandLine("flood 5000000").c_str());
    EXPECT_TRUE(out.cut);
    EXPECT_GT(out.length, kCaptureCutBytes);
    EXPECT_LE(out.length, kCaptureReadRoom);
    EXPECT_EQ(strlen(out.text), out.length) << "the text ends where the reading stopped";
    // The text still ends in the child's bytes, so nothing else is appended at the cut point.
    EXPECT_EQ(std::string(out.text + out.length - 3), "xxx");
}

TEST(CapturedRun, AMissingProgramGivesAnEmptyText) {
    CapturedText out = CaptureRunSync("\"/no/such/program\" x");
    EXPECT_EQ(out.length, 0u);
    EXPECT_STREQ(out.text, "");
}

TEST(CapturedRun, AsynchronousChunksAccumulateWhileTheTotalStaysBelowTheLimit) {
    std::vector<char> output(kCaptureAccumulateLimit + 2);
    std::string big(60000, 'a'), rest(8096, 'b'), fits(8095, 'c');
    size_t length = 0;
    EXPECT_TRUE(AccumulateCaptureChunk(output.data(), &length, big.data(), big.size()));
    // A chunk that would bring the total to 68,096 is refused whole: length stays 60,000 and none
    // of its bytes are kept.
    EXPECT_FALSE(AccumulateCaptureChunk(output.data(), &length, rest.data(), rest.size()))
        << "60,000 + 8,096 reaches 68,096";
    EXPECT_EQ(length, 60000u);
    // A refusal does not stop accumulation: 60,000 + 8,095 = 68,095 is accepted, and the text is
    // the first and third chunks joined.
    EXPECT_TRUE(AccumulateCaptureChunk(output.data(), &length, fits.data(), fits.size())) << "a later chunk that fits";
    EXPECT_EQ(length, 68095u);
    EXPECT_EQ(std::string(output.data()), big + fits);
}

// The callbacks passed below capture nothing, so they report through these globals.
std::string g_finished;
std::atomic<int> g_refreshes{0};

TEST(CapturedRun, AsynchronousCaptureGivesItsOutputToTheCallbackThenRefreshes) {
    g_running = 1;
    g_finished = "not called";
    SetCaptureRefreshHook([] { g_refreshes++; });
    int refreshesBefore = g_refreshes;
    RunSlot* record = LaunchCapture(ChildCommandLine("print hello there").c_str(),
                                    [](const char* output) { g_finished = output; });
    std::thread reader(RunCaptureReader, record);  // frees the record
    reader.join();
    // The hook is cleared after the join, so refreshes from other tests are not counted here.
    SetCaptureRefreshHook(nullptr);
    EXPECT_EQ(g_finished, "hello there|err");
    EXPECT_EQ(g_refreshes, refreshesBefore + 1);
}

TEST(Sysexec, RequestsAreTheRestOfEachLineAfterTheMarker) {
    const struct {
        const char* what;
        std::vector<std::string> chunks;
        std::vector<std::string> requests;
    } cases[] = {
        {"one line", {"cv_sysexec /s/a.py\n"}, {"/s/a.py"}},
        {"CR LF, two in one chunk", {"cv_sysexec /s/a b.py\r\ncv_sysexec /s/c.py\r\n"}, {"/s/a b.py", "/s/c.py"}},
        {"a line split across reads", {"noise\ncv_sys", "exec /s/a", ".py\nmore"}, {"/s/a.py"}},
        {"a line without its end yet is no request", {"cv_sysexec /s/a.py"}, {}},
        {"other output and an empty request are not", {"listening\ncv_sysexec \ncv_sysexec\n"}, {}},
    };
    // Each case feeds its chunks into one SysexecLines, which carries an unfinished line from one
    // Feed to the next. A line's CR is dropped, and a marker with nothing after it yields no
    // request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SysexecLines lines;
        std::vector<std::string> requests;
        for (const std::string& chunk : c.chunks) lines.Feed(chunk.data(), chunk.size(), &requests);
        EXPECT_EQ(requests, c.requests);
    }
}

TEST(Sysexec, RequestsQueueInOrder) {
    // The queue is reached only through free functions, so this test needs it empty when it
    // starts: any leftover request would come out before "/a.py".
    QueueSysexecRequest("/a.py");
    QueueSysexecRequest("/b.py");
    std::string path;
    ASSERT_TRUE(NextSysexecRequest(&path));
    EXPECT_EQ(path, "/a.py");
    ASSERT_TRUE(NextSysexecRequest(&path));
    EXPECT_EQ(path, "/b.py");
    EXPECT_FALSE(NextSysexecRequest(&path));
}

}  // namespace
