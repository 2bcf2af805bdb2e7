// The process's signal policy on a POSIX system. Every signal whose default
// action would end the process is watched (the system's own besides, from
// signals_linux.cpp), so that none leaves the terminal without
// echo or a new bulletin's file behind; SIGXFSZ is ignored from the very
// start instead (startProcess), so that a file-size limit fails a write.
//
// Everything a handler touches is async-signal-safe: plain flags, the
// actions found at start, and the hooks, which are set before they can be
// needed and only read here.

#include "runtime/signals_posix.h"
#include "runtime/signals.h"

#include "runtime/io_status.h"
#include "runtime/report_codes.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <unistd.h>

namespace {

using Hook = void (*)();
static_assert(std::atomic<Hook>::is_always_lock_free, "a handler reads the hooks");

std::atomic<Hook> discardHook{nullptr};
std::atomic<Hook> restoreHook{nullptr};
std::atomic<Hook> beforeStopHook{nullptr};
std::atomic<Hook> afterResumeHook{nullptr};

void call(const std::atomic<Hook>& hook) {
    Hook function = hook.load();
    if (function != nullptr) {
        function();
    }
}

// What each watched signal does to the run.
enum class OnSignal : std::uint8_t {
    interrupt,      ///< Ctrl-C: noted, acted on by the console or a file call
    end,            ///< ends the run at once with 255
    endUnlessWrite, ///< as end, unless the kernel raised it for a write
    fault,          ///< a fault of the program: ends it as the system would
    suspend,        ///< Ctrl-Z
};

struct WatchedSignal {
    int signal;
    OnSignal does;
};

// Every signal POSIX gives whose default ends the process; the system's own
// and the real-time ones are added where they are watched.
constexpr auto watchedSignals = std::to_array<WatchedSignal>({
    {SIGINT, OnSignal::interrupt},
    {SIGTERM, OnSignal::end},
    {SIGHUP, OnSignal::end},
    {SIGQUIT, OnSignal::end},
    {SIGPIPE, OnSignal::endUnlessWrite},
    {SIGUSR1, OnSignal::end},
    {SIGUSR2, OnSignal::end},
    {SIGALRM, OnSignal::end},
    {SIGVTALRM, OnSignal::end},
    {SIGPROF, OnSignal::end},
    {SIGXCPU, OnSignal::end},
    {SIGSYS, OnSignal::end},
    {SIGIO, OnSignal::end},
    {SIGSEGV, OnSignal::fault},
    {SIGBUS, OnSignal::fault},
    {SIGFPE, OnSignal::fault},
    {SIGILL, OnSignal::fault},
    {SIGABRT, OnSignal::fault},
    {SIGTRAP, OnSignal::fault},
});

// Calls `visit` with each signal, not a fault of the program, whose default
// ends the process: POSIX's, the system's own, and the real-time ones, which
// the C library numbers only at run time.
template <typename Visit> void forEachEndingSignal(Visit visit) {
    for (const WatchedSignal& watched : watchedSignals) {
        if (watched.does != OnSignal::fault) {
            visit(watched.signal, watched.does);
        }
    }
    for (int signal : ownEndingSignals()) {
        visit(signal, OnSignal::end);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        visit(signal, OnSignal::end);
    }
}

// The action each signal had when it was first watched, by signal number.
std::array<struct sigaction, _NSIG> startActions{};

// A signal the run was started with ignored stays ignored: nohup and the
// shell's background jobs rely on that.
bool ignoredAtStart(int signal) {
    return startActions[static_cast<std::size_t>(signal)].sa_handler == SIG_IGN;
}

void onBreak(int signal) {
    if (!ignoredAtStart(signal)) {
        noteInterrupt();
    }
}

// What every end by a signal does first: the terminal as it was found, and
// no new bulletin's file left behind.
void tidyUpForSignal() {
    call(restoreHook);
    call(discardHook);
}

void onEndSignal(int signal) {
    if (ignoredAtStart(signal)) {
        return;
    }
    tidyUpForSignal();
    _exit(statusInterrupted);
}

// The kernel raises SIGPIPE in the writer itself, as if the process had sent
// it; the write then fails with EPIPE, which the run reports (or, for the
// report itself, ignores). One sent by another process ends the run.
void onPipe(int signal, siginfo_t* info, void*) {
    if (info->si_code == SI_USER && info->si_pid == getpid()) {
        return;
    }
    onEndSignal(signal);
}

// A fault ends the run as it would have without us (a core dump, the
// sanitizers' report), once the terminal is back: the action found at start
// is put back, and a fault the program met comes again on return; one sent
// (or one the kernel gives no fault code) is raised again.
void onFault(int signal, siginfo_t* info, void*) {
    tidyUpForSignal();
    sigaction(signal, &startActions[static_cast<std::size_t>(signal)], nullptr);
    if (info->si_code <= 0 || info->si_code == SI_KERNEL) {
        raise(signal);
    }
}

void onSuspend(int);

// Puts the handler in and reads the old action back in one call, and puts an
// ignored one back; system calls are most of what a run costs. A signal that
// comes in between finds the old action already stored, since the kernel
// hands it back before it delivers any signal, and the handler then does
// nothing.
//
// A Ctrl-C must interrupt a call that waits (no SA_RESTART), so that it can
// stop a run blocked on a file; the terminal's calls are retried instead.
void watch(int signal, OnSignal does) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    switch (does) {
    case OnSignal::interrupt:
        action.sa_handler = onBreak;
        break;
    case OnSignal::end:
        action.sa_handler = onEndSignal;
        action.sa_flags = SA_RESTART;
        break;
    case OnSignal::endUnlessWrite:
        action.sa_sigaction = onPipe;
        action.sa_flags = SA_RESTART | SA_SIGINFO;
        break;
    case OnSignal::fault:
        action.sa_sigaction = onFault;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        break;
    case OnSignal::suspend:
        action.sa_handler = onSuspend;
        action.sa_flags = SA_RESTART;
        break;
    }
    struct sigaction& found = startActions[static_cast<std::size_t>(signal)];
    if (sigaction(signal, &action, &found) == 0 && found.sa_handler == SIG_IGN &&
        does != OnSignal::fault) {
        sigaction(signal, &found, nullptr);
    }
}

// The terminal is handed back before the run stops, and taken again when it
// goes on; the run stops by the system's own action, so that the shell sees
// it stopped.
void onSuspend(int signal) {
    if (ignoredAtStart(signal)) {
        return;
    }
    int savedErrno = errno;
    call(beforeStopHook);
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
    holdStops(false);
    raise(SIGTSTP); // the run stops here until it is resumed
    holdStops(true);
    watch(SIGTSTP, OnSignal::suspend);
    call(afterResumeHook);
    errno = savedErrno;
}

} // namespace

void watchSignals(void (*discardUnfinished)()) {
    discardHook = discardUnfinished;
    // The real-time signals' 31 calls cost a run about 10 µs of its 2 ms of
    // CPU time.
    forEachEndingSignal([](int signal, OnSignal does) { watch(signal, does); });
    for (const WatchedSignal& watched : watchedSignals) {
        if (watched.does == OnSignal::fault) {
            watch(watched.signal, watched.does);
        }
    }
}

void watchEndingSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    forEachEndingSignal([&](int signal, OnSignal) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    });
}

void setTerminalRestorer(void (*restoreTerminal)()) {
    restoreHook = restoreTerminal;
}

void watchStops(void (*beforeStop)(), void (*afterResume)()) {
    beforeStopHook = beforeStop;
    afterResumeHook = afterResume;
    watch(SIGTSTP, OnSignal::suspend);
}

void holdStops(bool held) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(held ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}
