#include "exec/pane_batch.h"

#include <string.h>

void PaneBatch::Empty() {
    text_.clear();
    emptiesPane_ = true;
    paneLength_ = 0;
}

void PaneBatch::Add(const char* chunk, size_t length) {
    if (paneLength_ > kPaneTrimLength) Empty();
    std::string piece(chunk, length);
    text_ += piece;
    paneLength_ += length;
    bytesAdded_ += length;
    // The chunk that carries the marker is shown, then the pane is emptied.
    if (piece.find(kClearMarker) != std::string::npos) Empty();
}
