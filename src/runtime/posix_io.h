// The POSIX host's one way of retrying interrupted system calls, and of
// storing a whole buffer through writes that may store only part of it. Every
// *_linux.cpp file goes through these instead of a loop of its own.
#pragma once

#include "runtime/io_status.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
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
