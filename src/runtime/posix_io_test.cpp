/*
 * Checks storeAll, retryInterrupted and retryBusy against scripted calls that fail or fall short
 * on cue, and storeAll once against a real device. Each scripted object plays its steps in order
 * and records how it was called, so a case can compare both the result and the number or size of
 * the calls. The objects go in through std::ref, which lets the test read those records
 * afterwards.
 */
#include "runtime/posix_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A write(2) that plays back a script: each step stores that many bytes of
// what it is asked for (capped at the request), or fails with -errno.
struct ScriptedWrite {
    explicit ScriptedWrite(std::vector<long> script) : steps(std::move(script)) {}

    std::vector<long> steps;
    std::size_t next = 0;
    std::string stored;
    std::vector<std::size_t> asked;

    ssize_t operator()(const std::uint8_t* bytes, std::size_t count) {
        // Recorded before the step is played, so failed and interrupted writes count too.
        asked.push_back(count);
        // Past the end of the script a write takes all it is asked for: with {3, 4} and 10 bytes,
        // the third write is asked for 3 and stores 3.
        long step = next < steps.size() ? steps[next++] : static_cast<long>(count);
        if (step < 0) {
            errno = static_cast<int>(-step);
            return -1;
        }
        // Negative steps have already returned, so the cast cannot wrap.
        std::size_t taken = std::min(static_cast<std::size_t>(step), count);
        stored.append(reinterpret_cast<const char*>(bytes), taken);
        return static_cast<ssize_t>(taken);
    }
};

struct StoreCase {
    const char* name;
    std::vector<long> steps;
    std::size_t stored;
    // 0 does not mean that all was stored: a write that takes nothing ends the call early without
    // an error.
    int error;
    std::vector<std::size_t> asked; // what each write was asked to store
};

TEST(StoreAll, RetriesAndAsksAgainForTheRest) {
    const std::string text = "0123456789";
    const StoreCase cases[] = {
        {"one write", {}, 10, 0, {10}},
        {"interrupted, then all", {-EINTR, -EINTR}, 10, 0, {10, 10, 10}},
        {"short writes", {3, 4}, 10, 0, {10, 7, 3}},
        {"short, interrupted, rest", {6, -EINTR}, 10, 0, {10, 4, 4}},
        {"a write that stores nothing ends it", {4, 0}, 4, 0, {10, 6}},
        {"nothing at all", {0}, 0, 0, {10}},
        {"an error after part", {5, -ENOSPC}, 5, ENOSPC, {10, 5}},
        {"an error at once", {-EIO}, 0, EIO, {10}},
    };
    for (const StoreCase& c : cases) {
        ScriptedWrite write(c.steps);
        StoreResult result =
            storeAll(std::ref(write), reinterpret_cast<const std::uint8_t*>(text.data()), 10);
        EXPECT_EQ(result.stored, c.stored) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
        // Shows that each further write starts where the last one stopped, with no byte repeated
        // or skipped.
        EXPECT_EQ(write.stored, text.substr(0, c.stored)) << c.name;
        EXPECT_EQ(write.asked, c.asked) << c.name;
    }
}

TEST(StoreAll, StoresNothingForNoBytes) {
    // Any write would fail with EIO, so an error of 0 shows that none was made.
    ScriptedWrite write({-EIO});
    StoreResult result = storeAll(std::ref(write), nullptr, 0);
    EXPECT_EQ(result.stored, 0u);
    EXPECT_EQ(result.error, 0);
    EXPECT_TRUE(write.asked.empty());
}

TEST(StoreAll, GivesTheErrnoOfARealDevice) {
    // On Linux this device opens normally but fails each write with ENOSPC.
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const std::uint8_t bytes[] = {1, 2, 3};
    StoreResult result = storeAll(full, bytes, sizeof bytes);
    close(full);
    EXPECT_EQ(result.stored, 0u);
    EXPECT_EQ(result.error, ENOSPC);
}

TEST(RetryInterrupted, GivesTheFirstResultThatIsNoInterruption) {
    int calls = 0;
    int result = retryInterrupted([&] {
        ++calls;
        // Calls 1 and 2 are interrupted; the third fails for another reason, which must end the
        // retries.
        errno = calls < 3 ? EINTR : EBADF;
        return -1;
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(retryInterrupted([] { return 7; }), 7);
}

// A call that fails with each errno of `failures` in turn, then succeeds.
struct ScriptedCall {
    std::vector<int> failures;
    // Both the index of the next failure and the count of calls, the successful one included.
    std::size_t calls = 0;

    int operator()() {
        if (calls < failures.size()) {
            errno = failures[calls++];
            return -1;
        }
        ++calls;
        return 0;
    }
};

TEST(RetryBusy, AsksAgainWhileInterruptedOrBrieflyBusyButNotForever) {
    struct Case {
        const char* name;
        std::vector<int> failures;
        int result;
        int error; // errno after a failure
        std::size_t calls;
    };
    // The first try and all busyRetries repeats fail; with one failure fewer, the last try
    // succeeds. Both make busyRetries + 1 calls.
    const std::vector<int> busyForGood(busyRetries + 1, EAGAIN);
    const std::vector<int> busyAllButLast(busyRetries, EAGAIN);
    const Case cases[] = {
        {"at once", {}, 0, 0, 1},
        {"interrupted", {EINTR, EINTR}, 0, 0, 3},
        {"busy for a moment", {EAGAIN, EINTR, EAGAIN}, 0, 0, 4},
        {"busy until the last try", busyAllButLast, 0, 0, busyRetries + 1},
        {"busy for good", busyForGood, -1, EAGAIN, busyRetries + 1},
        {"a failure is not asked again", {EIO}, -1, EIO, 1},
        {"busy, then failed", {EAGAIN, EIO}, -1, EIO, 2},
    };
    for (const Case& c : cases) {
        ScriptedCall call{c.failures};
        // Keeps an errno left by the previous case from passing for this one's.
        errno = 0;
        int result = retryBusy(std::ref(call));
        EXPECT_EQ(result, c.result) << c.name;
        // A successful ScriptedCall leaves errno as an earlier failure set it, so it is compared
        // only after a failure.
        if (result != 0) {
            EXPECT_EQ(errno, c.error) << c.name;
        }
        EXPECT_EQ(call.calls, c.calls) << c.name;
    }
}

} // namespace
