// The console's wait on Linux: the splash's second lasts its second whatever
// signal arrives meanwhile, on the monotonic clock that the wait keeps to.

#include "host/console_host.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

volatile std::sig_atomic_t handled = 0;
volatile std::int64_t lastHandledAt = 0; // written by the handler only

void countSignal(int) {
    handled = handled + 1;
    lastHandledAt = monotonicNanoseconds();
}

struct Sent {
    std::int64_t afterMilliseconds; // from the start of the wait
    int signal;
};

// A process of its own sends the signals, so that a stop stops the waiting
// process alone; it keeps to the given moments on the monotonic clock.
pid_t sendSignals(const std::vector<Sent>& sends, pid_t to) {
    std::int64_t start = monotonicNanoseconds();
    pid_t child = fork();
    if (child == 0) {
        for (const Sent& sent : sends) {
            std::int64_t at = start + sent.afterMilliseconds * 1'000'000;
            timespec when{static_cast<time_t>(at / 1'000'000'000),
                          static_cast<long>(at % 1'000'000'000)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) != 0) {
            }
            kill(to, sent.signal);
        }
        _exit(0);
    }
    return child;
}

TEST(HostSleep, LastsItsTimeWhateverSignalArrives) {
    struct Case {
        const char* name;
        int handledSignal;
        int flags; // of the handler's action
        std::vector<Sent> sends;
        int handledCount;
    };
    // The run's own Ctrl-C interrupts a waiting call (no SA_RESTART), and a
    // stop ends in a handler's return when the run is continued (Ctrl-Z and
    // fg); SA_RESTART does not restart a sleep either.
    const Case cases[] = {
        {"a Ctrl-C 0.2 s into the wait", SIGINT, 0, {{200, SIGINT}}, 1},
        {"a signal handled with SA_RESTART", SIGUSR1, SA_RESTART, {{200, SIGUSR1}}, 1},
        {"one signal after another",
         SIGUSR2,
         0,
         {{100, SIGUSR2}, {250, SIGUSR2}, {400, SIGUSR2}, {550, SIGUSR2}},
         4},
        {"a stop and a continue", SIGCONT, 0, {{200, SIGSTOP}, {400, SIGCONT}}, 1},
    };
    for (const Case& c : cases) {
        struct sigaction action {};
        struct sigaction before {};
        action.sa_handler = countSignal;
        action.sa_flags = c.flags;
        sigemptyset(&action.sa_mask);
        ASSERT_EQ(sigaction(c.handledSignal, &action, &before), 0) << c.name;
        handled = 0;
        lastHandledAt = 0;

        pid_t sender = sendSignals(c.sends, getpid());
        ASSERT_GT(sender, 0) << c.name;
        std::int64_t start = monotonicNanoseconds();
        hostSleep(1000);
        std::int64_t end = monotonicNanoseconds();
        int status = 0;
        while (waitpid(sender, &status, 0) < 0) {
        }
        sigaction(c.handledSignal, &before, nullptr);

        EXPECT_GE(end - start, std::int64_t{1'000'000'000}) << c.name;
        // The signals came while it waited, not after.
        EXPECT_EQ(handled, c.handledCount) << c.name;
        EXPECT_LT(lastHandledAt, end) << c.name;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    }
}

} // namespace
