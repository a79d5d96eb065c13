/*
 * Starts real child processes through the platform layer and checks what comes back through their
 * pipes. It covers merged output and error, input and its end, the start folder, termination
 * reaching grandchildren, launch failure, and a process record after it is collected. Start builds
 * the command line for a named child behaviour; Finish closes both pipe ends and reaps the child.
 * Finish comes last in each test because after it the record's id reads 0. The file also covers
 * the shell program choice and Windows-style command line splitting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "child_behaviours.h"
#include "exec/run_command.h"
#include "platform/command_line.h"
#include "platform/platform.h"
#include "test_folder.h"

namespace {

// Reads until ReadPipe returns 0, the end of the output, so it only returns once every writer has
// closed its end.
std::string ReadAll(plat::PipeHandle pipe) {
    std::string text;
    char buffer[4096];
    while (size_t n = plat::ReadPipe(pipe, buffer, sizeof buffer)) text.append(buffer, n);
    return text;
}

// ok is StartChild's result. step and error describe a failure, as the missing-program test shows
// with "CreateProcess".
struct Started {
    plat::Child child;
    bool ok;
    const char* step = nullptr;
    uint32_t error = 0;
};

Started Start(const std::string& behaviour, const char* folder = nullptr) {
    Started s;
    s.ok = plat::StartChild(ChildCommandLine(behaviour).c_str(), folder, &s.child, &s.step, &s.error);
    return s;
}

void Finish(Started& s) {
    plat::ClosePipe(s.child.stdinWrite);
    plat::ClosePipe(s.child.stdoutRead);
    plat::ReapChild(&s.child.process);
}

TEST(Child, OutputAndErrorArriveInOnePipe) {
    Started s = Start("print hello \"two words\"");
    ASSERT_TRUE(s.ok) << s.step << " " << s.error;
    EXPECT_NE(s.child.process.id, 0u);
    // The stdout text and the stderr "err" both come through stdoutRead, and the quoted "two
    // words" reached the child as one argument.
    EXPECT_EQ(ReadAll(s.child.stdoutRead), "hello two words|err");
    Finish(s);
}

TEST(Child, InputLinesReachTheChildAndClosingItEndsTheInput) {
    Started s = Start("echo");
    ASSERT_TRUE(s.ok);
    size_t written;
    ASSERT_TRUE(plat::WritePipe(s.child.stdinWrite, "abc\n", 4, &written));
    EXPECT_EQ(written, 4u);
    char buffer[64];
    // The child answers a line while its input is still open, so the reply is read before input
    // ends.
    size_t n = plat::ReadPipe(s.child.stdoutRead, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n), "got:[abc]");
    plat::ClosePipe(s.child.stdinWrite);
    // Marked closed so Finish does not close the same handle again.
    s.child.stdinWrite = plat::kNoPipe;
    EXPECT_EQ(ReadAll(s.child.stdoutRead), "input ended");
    Finish(s);
}

TEST(Child, StartsInItsWorkFolder) {
    TestFolder folder;
    std::string root = folder.Root();
    // Root ends with a separator; the child's report does not.
    root.pop_back();  // without the trailing separator, as the child reports it
    Started s = Start("cwd", folder.Root().c_str());
    ASSERT_TRUE(s.ok);
    std::string reported = ReadAll(s.child.stdoutRead);
#ifdef _WIN32
    // Wine reports the folder in its own drive form: compare the last part only.
    EXPECT_EQ(reported.substr(reported.rfind('\\') + 1), root.substr(root.rfind('\\') + 1));
#else
    EXPECT_EQ(reported, root);
#endif
    Finish(s);
}

TEST(Child, TerminatingEndsTheOutput) {
    Started s = Start("hang");
    ASSERT_TRUE(s.ok);
    char buffer[16];
    ASSERT_EQ(std::string(buffer, plat::ReadPipe(s.child.stdoutRead, buffer, sizeof buffer)), "hanging");
    // After termination the read reaches its end without data.
    EXPECT_TRUE(plat::TerminateChild(s.child.process, 1));
    EXPECT_EQ(ReadAll(s.child.stdoutRead), "");
    Finish(s);
}

TEST(Child, AMissingProgramFailsAtTheLaunchAndItsOutputEndsAtOnce) {
    plat::Child child;
    const char* step = nullptr;
    uint32_t error = 0;
    // The failing step is named "CreateProcess" on every platform. The pipes handed back can still
    // be read and closed, and the read returns 0 at once.
    EXPECT_FALSE(plat::StartChild("\"no-such-program-here\" -x", nullptr, &child, &step, &error));
    EXPECT_STREQ(step, "CreateProcess");
    EXPECT_NE(error, 0u);
    EXPECT_EQ(child.process.id, 0u);
    char buffer[16];
    EXPECT_EQ(plat::ReadPipe(child.stdoutRead, buffer, sizeof buffer), 0u);
    plat::ClosePipe(child.stdinWrite);
    plat::ClosePipe(child.stdoutRead);
}

// The output up to its end, or "<no end>" when it is still open after timeoutMs.
std::string ReadToEnd(plat::PipeHandle pipe, int timeoutMs) {
    std::string text;
    char buffer[4096];
    // A false wait means the timeout passed with the pipe still open. A 0-byte read after a
    // successful wait is the end.
    while (plat::WaitForPipeData(pipe, timeoutMs)) {
        size_t n = plat::ReadPipe(pipe, buffer, sizeof buffer);
        if (n == 0) return text;
        text.append(buffer, n);
    }
    return text + "<no end>";
}

TEST(Child, TerminatingEndsWhatTheChildStartedToo) {
    Started s = Start("grandchild");
    ASSERT_TRUE(s.ok);
    std::string seen;
    char buffer[64];
    // "started" and "hanging" may arrive in separate reads, so reading goes on until "hanging" is
    // seen, waiting at most 10 s for each piece.
    while (seen.find("hanging") == std::string::npos && plat::WaitForPipeData(s.child.stdoutRead, 10000)) {
        size_t n = plat::ReadPipe(s.child.stdoutRead, buffer, sizeof buffer);
        if (n == 0) break;
        seen.append(buffer, n);
    }
    // Asserting here keeps the test from terminating before the grandchild holds the pipe.
    ASSERT_EQ(seen, "startedhanging");  // the grandchild runs and holds the output open
    EXPECT_TRUE(plat::TerminateChild(s.child.process, 1));
    // The end arrives only because the grandchild ended too.
    EXPECT_EQ(ReadToEnd(s.child.stdoutRead, 10000), "");
    Finish(s);
}

// A record watches and ends its own child and nothing else; once collected it
// names no process at all, whoever has the id by then.
TEST(Child, ARecordWatchesAndEndsItsOwnChildOnly) {
    Started first = Start("hang"), second = Start("hang");
    ASSERT_TRUE(first.ok && second.ok);
    char buffer[16];
    for (Started* s : {&first, &second})
        ASSERT_EQ(std::string(buffer, plat::ReadPipe(s->child.stdoutRead, buffer, sizeof buffer)), "hanging");
    // The first child is still running before it is terminated.
    EXPECT_FALSE(plat::ChildHasEnded(first.child.process));
    EXPECT_TRUE(plat::TerminateChild(first.child.process, 1));
    EXPECT_EQ(ReadToEnd(first.child.stdoutRead, 10000), "");
    // Polls for up to 1000 × 10 ms = 10 s, because the output can end before the process is
    // reported as ended.
    for (int i = 0; i < 1000 && !plat::ChildHasEnded(first.child.process); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(plat::ChildHasEnded(first.child.process));
    EXPECT_TRUE(plat::ChildHasEnded(first.child.process)) << "looking does not collect it";
    Finish(first);
    // After reaping, the id is 0, so a later termination is refused rather than reaching a process
    // that reused the id.
    EXPECT_EQ(first.child.process.id, 0u);
    EXPECT_FALSE(plat::TerminateChild(first.child.process, 1));
    // The second child still runs, so the termination reached only the first.
    EXPECT_FALSE(plat::ChildHasEnded(second.child.process)) << "the other child was touched";
    EXPECT_TRUE(plat::TerminateChild(second.child.process, 1));
    Finish(second);
}

// A shell tab's program is named by its full path, never found through the
// current folder (or PATH); its file name, the tab's label, stays.
TEST(ShellProgram, IsNamedByItsFullPath) {
#ifdef _WIN32
    const char* variable = "ComSpec";
    const char* name = "cmd.exe";
#else
    const char* variable = "SHELL";
    const char* name = "sh";
#endif
    char saved[1024] = "";
    bool wasSet = plat::GetEnv(variable, saved, sizeof saved);
    // An empty variable makes ShellProgram use its fallback, which must still carry the usual
    // shell file name.
    ASSERT_TRUE(plat::SetEnv(variable, ""));
    char fallback[1024];
    plat::ShellProgram(false, fallback, sizeof fallback);
    EXPECT_STREQ(FileNameOf(fallback), name);
#ifdef _WIN32
    // A drive letter, a colon and a backslash: an absolute path.
    EXPECT_TRUE(fallback[1] == ':' && fallback[2] == '\\') << fallback;
    EXPECT_TRUE(plat::CanReadFile(fallback)) << fallback;
    // Every Windows value falls back, including a name, a relative name and an absolute path to no
    // file.
    const struct {
        const char* value;
        std::string expected;
    } cases[] = {{"cmd.exe", fallback}, {".\\cmd.exe", fallback}, {"C:\\no\\such\\cmd.exe", fallback},
                 {fallback, fallback}};
#else
    EXPECT_STREQ(fallback, "/bin/sh");
    // On POSIX a bare or relative name falls back to /bin/sh, while an absolute path is used as
    // given.
    const struct {
        const char* value;
        std::string expected;
    } cases[] = {{"bash", fallback}, {"./bash", fallback}, {"/usr/bin/zsh", "/usr/bin/zsh"}};
#endif
    for (const auto& c : cases) {
        ASSERT_TRUE(plat::SetEnv(variable, c.value));
        char program[1024];
        plat::ShellProgram(false, program, sizeof program);
        EXPECT_EQ(program, c.expected) << c.value;
    }
    // Puts the saved value back, or an empty one when the variable was unset.
    plat::SetEnv(variable, wasSet ? saved : "");
#ifdef _WIN32
    char powershell[1024];
    // With the flag set, the program is powershell.exe, also named by its absolute path.
    plat::ShellProgram(true, powershell, sizeof powershell);
    EXPECT_TRUE(powershell[1] == ':' && powershell[2] == '\\') << powershell;
    EXPECT_STREQ(FileNameOf(powershell), "powershell.exe");
#endif
}

#ifndef _WIN32

// The "fds" child prints its open descriptors. A second one, started while the first child's pipes
// are open, must print the same list as one started alone.
TEST(Child, PipesOfOneChildDoNotLeakIntoTheNext) {
    // What a child inherits anyway (from whoever started the tests) is the baseline.
    Started alone = Start("fds");
    ASSERT_TRUE(alone.ok);
    std::string baseline = ReadAll(alone.child.stdoutRead);
    Finish(alone);

    Started first = Start("hang");
    ASSERT_TRUE(first.ok);
    Started second = Start("fds");
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(ReadAll(second.child.stdoutRead), baseline);
    // The hanging child is ended before Finish reaps it.
    plat::TerminateChild(first.child.process, 1);
    Finish(first);
    Finish(second);
}
#endif

// Worked cases: backslashes not before a quote stay literal, so a\\b keeps both. Before a quote,
// 2n backslashes give n and the quote toggles quoting, so "c\\" gives c\. A backslash-quote gives
// a literal quote, and "" inside quotes gives one quote. "" alone gives one empty word, and an
// empty line gives none.
TEST(CommandLine, SplitsAsWindowsProgramsDo) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"\"/usr/bin/python3\" -u -W ignore \"/a b/s.py\" ", {"/usr/bin/python3", "-u", "-W", "ignore", "/a b/s.py"}},
        {"  a\tb  ", {"a", "b"}},
        {"\"\"", {""}},
        {"a\\\\b \"c\\\\\" d", {"a\\\\b", "c\\", "d"}},
        {"\"say \\\"hi\\\"\"", {"say \"hi\""}},
        {"\"a \"\"quoted\"\" word\"", {"a \"quoted\" word"}},
        {"x\\", {"x\\"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

}  // namespace
