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
#include "host/terminal_update.h"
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
volatile std::sig_atomic_t breakPending = 0;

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
    tcsetattr(terminal, TCSADRAIN, &settings);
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
    tcsetattr(terminal, fromSignal ? TCSANOW : TCSADRAIN, &foundSettings);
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

// The signals the console watches, and the action each had when it was
// first watched.
constexpr auto watchedSignals = std::to_array({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP});
static_assert(watchedSignals.size() == 5);
std::array<struct sigaction, watchedSignals.size()> startActions{};

struct sigaction& startAction(int signal) {
    std::size_t i = 0;
    while (i + 1 < watchedSignals.size() && watchedSignals[i] != signal) {
        ++i;
    }
    return startActions[i];
}

// A signal the run was started with ignored stays ignored: nohup and the
// shell's background jobs rely on that.
bool ignoredAtStart(int signal) {
    return startAction(signal).sa_handler == SIG_IGN;
}

void onBreak(int signal) {
    if (!ignoredAtStart(signal)) {
        breakPending = 1;
    }
}

void onEndSignal(int signal) {
    if (ignoredAtStart(signal)) {
        return;
    }
    if (drawing != 0) {
        putTerminalBack(true);
    }
    _exit(statusInterrupted);
}

void onSuspend(int);

// Puts the handler in and reads the old action back in one call, and puts an
// ignored one back; system calls are most of what a run costs. A signal that
// comes in between finds the old action already stored, since the kernel
// hands it back before it delivers any signal, and the handler then does
// nothing.
void watch(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    struct sigaction& found = startAction(signal);
    if (sigaction(signal, &action, &found) == 0 && found.sa_handler == SIG_IGN) {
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
    watch(SIGTSTP, onSuspend);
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
    watch(SIGINT, onBreak);
    watch(SIGTERM, onEndSignal);
    watch(SIGHUP, onEndSignal);
    watch(SIGQUIT, onEndSignal);
    terminal = retryInterrupted([] { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); });
    if (terminal < 0) {
        return 0; // no controlling terminal: a scheduled job
    }
    if (!inForeground() || tcgetattr(terminal, &foundSettings) != 0) {
        ::close(terminal);
        terminal = -1;
        return 0;
    }
    terminalSize = querySize();
    watch(SIGTSTP, onSuspend);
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
    if (breakPending == 0) {
        return false;
    }
    breakPending = 0;
    return true;
}

void hostDropTypeAhead() {
    if (drawing != 0) {
        tcflush(terminal, TCIFLUSH);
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
