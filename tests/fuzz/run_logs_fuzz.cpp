// libFuzzer target: what the Logs command shows of a slot area that a script
// filled with any bytes. The text is terminated, within its limit and the
// buffer, and begins as the Logs pane expects.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "exec/shared_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static SlotArea area;
    // The area repeats the input to its whole size: scripts write all of it.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&area);
    if (size == 2) memset(&area, 0, sizeof area);
    for (size_t i = 0; size > 2 && i < sizeof area; i++) bytes[i] = data[2 + i % (size - 2)];
    size_t cap = data[0] == 0 ? kRunLogsTextLimit + 1 : 1 + (static_cast<size_t>(data[0]) << 8 | data[1]) % 2000;
    std::vector<char> out(cap + 16, '\x7f');
    size_t length = FormatRunLogs(area, out.data(), cap);
    if (length >= cap || length > kRunLogsTextLimit || out[length] != 0 || strlen(out.data()) != length)
        __builtin_trap();
    for (size_t i = cap; i < out.size(); i++)
        if (out[i] != '\x7f') __builtin_trap();  // nothing written past the buffer
    const char start[] = "\r\nLOGFILE:";
    if (strncmp(out.data(), start, length < sizeof start - 1 ? length : sizeof start - 1) != 0) __builtin_trap();
    return 0;
}
