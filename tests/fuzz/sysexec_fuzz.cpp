// libFuzzer target: the listener's output lines on any bytes, in any pieces.
// The requests do not depend on how the output was cut into reads, and none
// holds a line end.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "exec/captured_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte sets the size of the pieces the rest arrives in.
    size_t piece = 1 + data[0] % 32;
    const char* text = reinterpret_cast<const char*>(data) + 1;
    size_t length = size - 1;

    std::vector<std::string> whole, pieces;
    SysexecLines once, inParts;
    once.Feed(text, length, &whole);
    for (size_t at = 0; at < length; at += piece) inParts.Feed(text + at, length - at < piece ? length - at : piece, &pieces);
    // An unfinished line longer than a read is dropped, which depends on the
    // pieces only when such a line is there.
    if (length <= kListenerReadBytes && whole != pieces) __builtin_trap();
    for (const std::string& path : pieces)
        if (path.empty() || path.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    return 0;
}
