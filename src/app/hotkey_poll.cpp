/*
 * Picks the hotkey command to dispatch on each timer tick: a held key only arms it, and the first
 * tick with no key held returns it once.
 */
#include "app/hotkey_poll.h"

int HotkeyPoll::Tick(const KeysDown* keys) {
    if (keys) {
        // The first key held wins, in this order.
        int held = keys->debug ? kHotkeyDebug : keys->restart ? kHotkeyRestart : keys->del ? kHotkeyDelete : 0;
        if (held) {
            pending_ = held;
            armed_ = true;
            return 0;
        }
    }
    if (!armed_ || pending_ == 0) return 0;
    armed_ = false;
    return pending_;
}

void HotkeyPoll::Press(int command) {
    if (command == 0) return;
    pending_ = command;
    armed_ = true;
}
