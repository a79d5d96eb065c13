/*
 * Feeds a child's standard input from a writer thread. Push and Close run on the user-interface
 * thread, change pending_ under mutex_ and wake Run. Run takes one string at a time and writes it
 * outside the lock. It closes the pipe and sets finished_ once Close was asked and the queue is
 * empty, or as soon as a write fails.
 */
#include "exec/input_writer.h"

#include "base/log.h"

bool InputQueue::Push(const char* text, size_t len) {
    std::lock_guard<std::mutex> hold(mutex_);
    // The limit counts bytes still waiting: with exactly kInputQueueLimit queued, even one more
    // byte is refused.
    if (closing_ || failed_ || pendingBytes_ + len > kInputQueueLimit) return false;
    pending_.emplace_back(text, len);
    pendingBytes_ += len;
    changed_.notify_one();
    return true;
}

void InputQueue::Close(bool dropPending) {
    std::lock_guard<std::mutex> hold(mutex_);
    closing_ = true;
    if (dropPending) {
        pending_.clear();
        pendingBytes_ = 0;
    }
    changed_.notify_one();
}

bool InputQueue::Finished() {
    std::lock_guard<std::mutex> hold(mutex_);
    return finished_;
}

void InputQueue::Run() {
    while (true) {
        std::string text;
        {
            std::unique_lock<std::mutex> hold(mutex_);
            changed_.wait(hold, [this] { return closing_ || !pending_.empty(); });
            // By the wait's predicate, an empty queue here means closing_ is set.
            if (pending_.empty()) break;  // closing, and all is written
            text = std::move(pending_.front());
            pending_.pop_front();
            pendingBytes_ -= text.size();
        }
        // Blocks while the child does not read; only this thread waits for it.
        // The log is written outside the lock: its sink may wait for the window.
        size_t written = 0;
        if (!plat::WritePipe(pipe_, text.data(), text.size(), &written)) {
            LogSystemError(plat::LastError());
            LogMessage(" %s ", "WriteToPipe");
            std::lock_guard<std::mutex> hold(mutex_);
            failed_ = true;
            // After a failure the queued text is dropped, since nothing will write it.
            pending_.clear();
            pendingBytes_ = 0;
            break;
        }
        LogMessage("\r\nwrote %d:%s", static_cast<int>(written), text.c_str());
    }
    plat::ClosePipe(pipe_);
    std::lock_guard<std::mutex> hold(mutex_);
    pipe_ = plat::kNoPipe;
    finished_ = true;
}
