// Reading a script's lines the way the catalogue's readers count them.
#pragma once

#include <stdio.h>
#include <string.h>

#include <algorithm>

// Lines are read in pieces of at most this many characters; the pieces of an
// over-long line count as lines.
constexpr size_t kLinePieceLength = 399;

using LinePiece = char[kLinePieceLength + 1];

// Hands out a file's lines as fgets with room for 399 characters would: a
// line, or the next piece of an over-long one. The file is read in blocks,
// which spares a call into stdio per line. Text mode on Windows hands "\r\n"
// over as "\n"; folding it here too gives the same descriptions from the same
// file on every host.
//
// An observer, when given, sees every piece handed out, so that two readers of
// one script (its description and its imports) need one pass over the file.
class LinePieceReader {
public:
    using Observer = void (*)(const char* line, void* context);
    explicit LinePieceReader(FILE* file, Observer observer = nullptr, void* context = nullptr)
        : file_(file), observer_(observer), context_(context) {}

    bool Next(LinePiece& line) {
        size_t length = 0;
        while (length < kLinePieceLength) {
            if (at_ == end_ && !Refill()) break;
            size_t available = std::min(kLinePieceLength - length, end_ - at_);
            const char* newline = static_cast<const char*>(memchr(block_ + at_, '\n', available));
            size_t taken = newline ? static_cast<size_t>(newline - (block_ + at_)) + 1 : available;
            memcpy(line + length, block_ + at_, taken);
            length += taken;
            at_ += taken;
            if (newline) break;
        }
        if (length == 0) return false;
        line[length] = 0;
        if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') {
            line[length - 2] = '\n';
            line[length - 1] = 0;
        }
        if (observer_) observer_(line, context_);
        return true;
    }

private:
    bool Refill() {
        at_ = 0;
        end_ = fread(block_, 1, sizeof block_, file_);
        return end_ > 0;
    }

    FILE* file_;
    Observer observer_;
    void* context_;
    char block_[8192];
    size_t at_ = 0;
    size_t end_ = 0;
};
