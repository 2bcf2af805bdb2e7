#include "runtime/io_status.h"

#include <csignal>

namespace {
std::uint8_t pendingCode = 0;
volatile std::sig_atomic_t interruptNoted = 0;
} // namespace

void noteInterrupt() {
    interruptNoted = 1;
}

bool interruptPending() {
    return interruptNoted != 0;
}

bool takeInterrupt() {
    if (interruptNoted == 0) {
        return false;
    }
    interruptNoted = 0;
    return true;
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
