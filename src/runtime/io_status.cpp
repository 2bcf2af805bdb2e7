#include "runtime/io_status.h"

#include <atomic>

namespace {
std::uint8_t pendingCode = 0;
// Noted by a signal handler on POSIX systems and by the console's event
// thread on Windows: a lock-free atomic serves both.
std::atomic<bool> interruptNoted{false};
static_assert(std::atomic<bool>::is_always_lock_free);
} // namespace

void noteInterrupt() {
    interruptNoted = true;
}

bool interruptPending() {
    return interruptNoted;
}

bool takeInterrupt() {
    return interruptNoted.exchange(false);
}

std::uint8_t pendingIoCode() {
    return pendingCode;
}

void failIo(std::uint8_t code) {
    if (pendingCode == 0) {
        pendingCode = code;
    }
}

void clearPendingIoCode() {
    pendingCode = 0;
}
