#include "online/transfer_progress.h"

// Starts idle: a zero here would read as a transfer that has begun.
std::atomic<int32_t> g_transferProgress{kTransferIdle};
