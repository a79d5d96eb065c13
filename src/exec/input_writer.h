// A run's standard input, written by a thread of its own: lines typed or
// pasted on the user-interface thread are queued and never wait for the child
// to read them, so a script that does not read cannot stop the window.
//
// The writer owns the pipe end from its start: it closes it once Close was
// asked and what is queued is written, or as soon as a write fails (the child
// ended). The queue is shared between the slot and the writer, so a writer
// still busy with an old run never touches the slot's next one.
#pragma once

#include <stddef.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "platform/platform.h"

// Input a child has not read yet is held up to this much; more is refused.
constexpr size_t kInputQueueLimit = 8u << 20;

class InputQueue {
public:
    explicit InputQueue(plat::PipeHandle pipe) : pipe_(pipe) {}
    // Queues text for the child; false when the writer has given up (the child
    // closed its input), Close was asked, or more than kInputQueueLimit waits.
    bool Push(const char* text, size_t len);
    // No more input: the writer closes the pipe once the queue is written.
    // Pending text is dropped when dropPending is set (the run was stopped).
    void Close(bool dropPending);
    // The writer thread's work; returns once the pipe is closed.
    void Run();
    // The writer has closed the pipe and returned (or never will write again).
    bool Finished();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> pending_;
    size_t pendingBytes_ = 0;
    bool closing_ = false;
    bool failed_ = false;
    bool finished_ = false;
    plat::PipeHandle pipe_;
};
