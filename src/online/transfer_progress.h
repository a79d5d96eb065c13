// The progress of the one background transfer: bytes received so far, -1 when
// none runs or it finished, -2 when it failed. Written by the transfer's
// worker thread, polled by the timer.
#pragma once

#include <stdint.h>

#include <atomic>

constexpr int32_t kTransferIdle = -1;
constexpr int32_t kTransferFailed = -2;

extern std::atomic<int32_t> g_transferProgress;
