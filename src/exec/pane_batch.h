// Output that arrives faster than a pane can take it is gathered into one
// batch, keeping only what the pane would still hold had every chunk been
// appended by itself: the pane is emptied before an append once it holds more
// than the trim length, and after a chunk that carries the clear marker. The
// pane ends up the same, and a flood costs one pane update instead of hundreds.
#pragma once

#include <stddef.h>

#include <string>

constexpr size_t kPaneTrimLength = 571902;  // a pane longer than this is emptied before the next append
constexpr const char* kClearMarker = "__CVCLEARWINDOW";

class PaneBatch {
public:
    explicit PaneBatch(size_t paneLength) : paneLength_(paneLength) {}

    // One read's worth of output, in order.
    void Add(const char* chunk, size_t length);

    // Whether the pane must be emptied before Text() is appended.
    bool EmptiesPane() const { return emptiesPane_; }
    const std::string& Text() const { return text_; }
    size_t BytesAdded() const { return bytesAdded_; }

private:
    void Empty();

    size_t paneLength_;
    bool emptiesPane_ = false;
    std::string text_;
    size_t bytesAdded_ = 0;
};
