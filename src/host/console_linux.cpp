// The console's host on Linux: the controlling terminal, its signals and the
// monotonic clock.
//
// The screen is drawn on /dev/tty rather than on standard output, so that a
// run with its output redirected still shows the banner and the file gets
// none of it. A run without a controlling terminal, or one started in the
// background (where touching the terminal would stop it), draws into memory
// only. Everything a signal handler touches is async-signal-safe: plain
// flags, the saved terminal settings, and bytes built by our own code.

#include "host/console_host.h"
#include "host/host_file.h"
#include "textmode/terminal_update.h"
#include "runtime/io_status.h"
#include "runtime/posix_io.h"
#include "runtime/report_codes.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Cancel: a terminal drops an escape sequence that a signal cut short.
constexpr std::uint8_t cancelSequence = 0x18;

int terminal = -1;
termios foundSettings{};
TerminalSize terminalSize{defaultScreenRows, screenColumns};
volatile std::sig_atomic_t drawing = 0;

// What the terminal shows, and where its cursor was left: the handlers of
// Ctrl-Z and of the ending signals need both.
ShownScreen shown{};
volatile std::sig_atomic_t shownRows = 0;
volatile std::sig_atomic_t shownCursorRow = 0;
volatile std::sig_atomic_t shownCursorColumn = 0;

std::size_t pendingBells = 0;

// Each update is built here whole and sent in one write.
std::array<std::uint8_t, maxUpdateBytes> update;

// A terminal that is gone leaves no one to show the screen to: a failed
// write is dropped.
void writeAll(const std::uint8_t* bytes, std::size_t size) {
    storeAll(terminal, bytes, size);
}

bool inForeground() {
    return tcgetpgrp(terminal) == getpgrp();
}

TerminalSize querySize() {
    winsize size{};
    if (ioctl(terminal, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return TerminalSize{defaultScreenRows, screenColumns};
    }
    return TerminalSize{size.ws_row, size.ws_col};
}

// Echo off: keys typed during the run, and the terminal's own "^C", would
// land on the picture. NOFLSH keeps Ctrl-C from discarding screen output the
// terminal has not shown yet; the type-ahead is emptied by the console.
void setUpTerminal() {
    termios settings = foundSettings;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    settings.c_lflag |= NOFLSH;
    retryInterrupted([&] { return tcsetattr(terminal, TCSADRAIN, &settings); });
}

void putTerminalBack(bool fromSignal) {
    std::uint8_t bytes[1 + maxRestoreBytes];
    std::size_t size = 0;
    if (fromSignal) {
        bytes[size++] = cancelSequence;
    }
    size += buildTerminalRestore(static_cast<std::size_t>(shownCursorRow),
                                 static_cast<std::size_t>(shownCursorColumn), terminalSize,
                                 bytes + size);
    writeAll(bytes, size);
    // From a signal the output may never drain (a terminal held by Ctrl-S);
    // the settings must come back anyway.
    retryInterrupted(
        [&] { return tcsetattr(terminal, fromSignal ? TCSANOW : TCSADRAIN, &foundSettings); });
}

void sendUpdate(const ScreenImage& screen, bool clearFirst) {
    std::size_t size =
        buildTerminalUpdate(screen, terminalSize, clearFirst, pendingBells, shown, update.data());
    shownRows = static_cast<std::sig_atomic_t>(screen.rows);
    shownCursorRow = static_cast<std::sig_atomic_t>(screen.cursorRow);
    shownCursorColumn = static_cast<std::sig_atomic_t>(screen.cursorColumn);
    writeAll(update.data(), size);
}

// Ctrl-Z's handler draws too, so it must not cut into an update.
void holdSuspend(int how) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(how, &set, nullptr);
}

// What each watched signal does to the run. Every signal whose default
// action would end the process is watched, so that none leaves the terminal
// without echo or a new bulletin's file behind.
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
    {SIGPWR, OnSignal::end},
    {SIGSYS, OnSignal::end},
    {SIGSTKFLT, OnSignal::end},
    {SIGIO, OnSignal::end},
    {SIGSEGV, OnSignal::fault},
    {SIGBUS, OnSignal::fault},
    {SIGFPE, OnSignal::fault},
    {SIGILL, OnSignal::fault},
    {SIGABRT, OnSignal::fault},
    {SIGTRAP, OnSignal::fault},
});

// The action each signal had when it was first watched, by signal number.
// The real-time signals are not watched: nothing sends them to a run, and
// the 31 system calls would cost a run more than a tenth of its own work.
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
    if (drawing != 0) {
        putTerminalBack(true);
        drawing = 0;
    }
    hostDiscardUnfinished();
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

// The terminal is handed back before the run stops, and when the run goes on
// in the foreground the terminal is set up again and the screen drawn anew.
void onSuspend(int signal) {
    if (ignoredAtStart(signal)) {
        return;
    }
    int savedErrno = errno;
    bool wasDrawing = drawing != 0;
    if (wasDrawing) {
        putTerminalBack(true);
        drawing = 0;
    }
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
    holdSuspend(SIG_UNBLOCK);
    raise(SIGTSTP); // the run stops here until it is resumed
    holdSuspend(SIG_BLOCK);
    watch(SIGTSTP, OnSignal::suspend);
    if (wasDrawing && inForeground()) {
        terminalSize = querySize();
        drawing = 1;
        setUpTerminal();
        sendUpdate(ScreenImage{shown.cells.data(), static_cast<std::size_t>(shownRows),
                               static_cast<std::size_t>(shownCursorRow),
                               static_cast<std::size_t>(shownCursorColumn)},
                   true);
    }
    errno = savedErrno;
}

} // namespace

// A terminal's cells cannot be read back: the screen starts in light grey on
// black, as a terminal's own default colours are taken to be.
TextAttribute hostCursorAttribute() {
    return 0x07;
}

std::size_t hostOpenTerminal() {
    for (const WatchedSignal& watched : watchedSignals) {
        watch(watched.signal, watched.does);
    }
    terminal = retryInterrupted([] { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); });
    if (terminal < 0) {
        return 0; // no controlling terminal: a scheduled job
    }
    if (!inForeground() ||
        retryInterrupted([] { return tcgetattr(terminal, &foundSettings); }) != 0) {
        ::close(terminal);
        terminal = -1;
        return 0;
    }
    terminalSize = querySize();
    watch(SIGTSTP, OnSignal::suspend);
    // Marked before the settings change, so that a signal arriving in
    // between still puts them back.
    drawing = 1;
    setUpTerminal();
    return terminalSize.rows;
}

void hostShowScreen(const ScreenImage& screen, bool clearFirst) {
    // Without a terminal there is no Ctrl-Z handler to hold off, and a
    // scheduled run should not pay two system calls per console write.
    if (terminal < 0) {
        pendingBells = 0;
        return;
    }
    holdSuspend(SIG_BLOCK);
    if (drawing != 0) {
        sendUpdate(screen, clearFirst);
    }
    pendingBells = 0;
    holdSuspend(SIG_UNBLOCK);
}

void hostRingBell() {
    if (pendingBells < maxBellsPerUpdate) {
        ++pendingBells;
    }
}

// A relative sleep, again for what remains after each interruption: the
// wait runs its full length whatever signal arrives, and it keeps working
// where the wall clock is held still (absolute sleeps fail there). A sleep
// that was not interrupted has slept all that remained, so a monotonic clock
// held still as well cannot make the wait endless.
void hostSleep(std::uint32_t milliseconds) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::int64_t end = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec +
                       static_cast<std::int64_t>(milliseconds) * 1'000'000;
    for (;;) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::int64_t left =
            end - (static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
        if (left <= 0) {
            return;
        }
        timespec pause{static_cast<time_t>(left / 1'000'000'000),
                       static_cast<long>(left % 1'000'000'000)};
        if (nanosleep(&pause, nullptr) == 0) {
            return;
        }
    }
}

bool hostTakeBreak() {
    return takeInterrupt();
}

void hostDropTypeAhead() {
    if (drawing != 0) {
        retryInterrupted([] { return tcflush(terminal, TCIFLUSH); });
    }
}

void hostCloseTerminal() {
    if (terminal < 0) {
        return;
    }
    holdSuspend(SIG_BLOCK);
    if (drawing != 0) {
        putTerminalBack(false);
        drawing = 0;
    }
    if (terminal >= 0) {
        ::close(terminal);
        terminal = -1;
    }
    holdSuspend(SIG_UNBLOCK);
}
