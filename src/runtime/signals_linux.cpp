// Linux's own signals whose default ends the process.

#include "runtime/signals_posix.h"

#include <array>
#include <csignal>

namespace {

// A power failure reported by a UPS daemon, and the coprocessor's stack
// fault (never raised by the kernel now, but sendable).
constexpr auto linuxEndingSignals = std::to_array<int>({SIGPWR, SIGSTKFLT});

} // namespace

std::span<const int> ownEndingSignals() {
    return linuxEndingSignals;
}
