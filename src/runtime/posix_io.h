// The POSIX host's one way of retrying interrupted (or briefly refused)
// system calls, and of storing a whole buffer through writes that may store
// only part of it. Every *_linux.cpp file goes through these instead of a
// loop of its own.
#pragma once

#include "runtime/io_status.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <sys/types.h>
#include <unistd.h>

/// Makes `call` again for as long as it fails with EINTR and gives its last
/// result. `call` gives a negative value with errno set on failure, as the
/// system calls do. A signal handled while a call waits must not count as a
/// failure of the call.
template <typename Call> auto retryInterrupted(Call call) {
    for (;;) {
        auto result = call();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

/// As retryInterrupted, but a call that a Ctrl-C interrupted is not made
/// again: it fails with EINTR, which ends the run. The file calls go through
/// this, so that a Ctrl-C stops a run blocked on a file that never answers
/// (a FIFO with no writer, a hung network share).
template <typename Call> auto retryUnlessInterrupted(Call call) {
    for (;;) {
        auto result = call();
        if (result >= 0 || errno != EINTR || interruptPending()) {
            return result;
        }
    }
}

/// How often retryBusy asks again after EAGAIN, and how long it waits
/// before each: a tenth of a second in all, which a device that is busy for
/// a moment gets over, and which a device busy for good does not make
/// endless.
inline constexpr int busyRetries = 10;
inline constexpr long busyPauseNanoseconds = 10'000'000;

/// As retryInterrupted, and a call that fails with EAGAIN is made again too,
/// after a pause, up to busyRetries times; gives its last result. For the
/// calls that must not be lost to a passing refusal, such as the one that
/// gives the terminal its settings back. Safe in a signal handler.
template <typename Call> auto retryBusy(Call call) {
    for (int retries = 0;; ++retries) {
        auto result = retryInterrupted(call);
        if (result >= 0 || errno != EAGAIN || retries == busyRetries) {
            return result;
        }
        timespec pause{0, busyPauseNanoseconds};
        nanosleep(&pause, nullptr);
    }
}

struct StoreResult {
    std::size_t stored; ///< bytes stored, from the first on
    /// 0 when all were stored, or when a write stored nothing and gave no
    /// error (stored then falls short); otherwise the failing write's errno.
    int error;
};

/// Stores `size` bytes through `write(bytes, count)`, which behaves as
/// write(2) does: a partial write is asked again for the rest, an interrupted
/// one is retried, and a write that stores nothing ends the store, since
/// asking again would store nothing forever.
template <typename Write>
StoreResult storeAll(Write write, const std::uint8_t* bytes, std::size_t size) {
    std::size_t stored = 0;
    while (stored < size) {
        ssize_t count = retryInterrupted([&] { return write(bytes + stored, size - stored); });
        if (count < 0) {
            return {stored, errno};
        }
        if (count == 0) {
            return {stored, 0};
        }
        stored += static_cast<std::size_t>(count);
    }
    return {stored, 0};
}

/// storeAll through write(2) on `descriptor`.
inline StoreResult storeAll(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    return storeAll([descriptor](const std::uint8_t* from,
                                 std::size_t count) { return ::write(descriptor, from, count); },
                    bytes, size);
}
