// SHA-256 (FIPS 180-4), for checking a downloaded installer before it runs.
#pragma once

#include <stddef.h>
#include <stdint.h>

class Sha256 {
public:
    Sha256();
    void Add(const void* data, size_t len);
    // The digest as 64 lower-case hex digits and a terminating zero.
    void FinishHex(char hex[65]);

private:
    void Block(const uint8_t* block);
    uint32_t state_[8];
    uint8_t pending_[64];
    size_t pendingLength_ = 0;
    uint64_t totalLength_ = 0;
};
