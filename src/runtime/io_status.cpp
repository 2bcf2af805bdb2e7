#include "runtime/io_status.h"

namespace {
std::uint8_t pendingCode = 0;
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
