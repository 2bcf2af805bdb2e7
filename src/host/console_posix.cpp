// The console's host on a POSIX system: the controlling terminal and the
// monotonic clock. The process's signals are watched by
// runtime/signals_posix.cpp; this puts the terminal back for it at an end
// by a signal, and hands the terminal back and takes it again around Ctrl-Z.
//
// The screen is drawn on /dev/tty rather than on standard output, so that a
// run with its output redirected still shows the banner and the file gets
// none of it. A run without a controlling terminal, or one started in the
// background (where touching the terminal would stop it), draws into memory
// only. Everything a signal handler touches is async-signal-safe: plain
// flags, the saved terminal settings, and bytes built by our own code.

#include "host/console_host.h"
#include "runtime/io_status.h"
#include "runtime/posix_io.h"
#include "runtime/signals.h"
#include "textmode/terminal_update.h"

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

// What the terminal shows, where its cursor was left and what the screen
// was cleared in: the handlers of Ctrl-Z and of the ending signals need them.
ShownScreen shown{};
volatile std::sig_atomic_t shownRows = 0;
volatile std::sig_atomic_t shownCursorRow = 0;
volatile std::sig_atomic_t shownCursorColumn = 0;
volatile std::sig_atomic_t shownClearedAttribute = 0x07;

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
    retryBusy([&] { return tcsetattr(terminal, TCSADRAIN, &settings); });
}

ScreenImage shownImage() {
    return ScreenImage{shown.cells.data(), static_cast<std::size_t>(shownRows),
                       static_cast<std::size_t>(shownCursorRow),
                       static_cast<std::size_t>(shownCursorColumn),
                       static_cast<TextAttribute>(shownClearedAttribute)};
}

// At an end the cursor goes below the picture, where the shell's prompt
// belongs; for Ctrl-Z it stays where the screen's cursor is, as the screen
// is drawn again when the run goes on.
enum class Leaving : std::uint8_t { end, forStop };

void putTerminalBack(bool fromSignal, Leaving leaving) {
    std::uint8_t bytes[1 + maxRestoreBytes];
    std::size_t size = 0;
    if (fromSignal) {
        bytes[size++] = cancelSequence;
    }
    ScreenImage image = shownImage();
    size +=
        leaving == Leaving::end
            ? buildTerminalEnd(rowBelowPicture(image.cells, image.rows, image.clearedAttribute),
                               terminalSize, bytes + size)
            : buildTerminalRestore(image.cursorRow, image.cursorColumn, terminalSize, bytes + size);
    writeAll(bytes, size);
    // From a signal the output may never drain (a terminal held by Ctrl-S);
    // the settings must come back anyway. A terminal that refuses them for
    // good (one that is gone gives EIO) is left as it is: the run's status
    // tells of the bulletin, and the terminal has no report of its own.
    retryBusy(
        [&] { return tcsetattr(terminal, fromSignal ? TCSANOW : TCSADRAIN, &foundSettings); });
}

void sendUpdate(const ScreenImage& screen, bool clearFirst) {
    std::size_t size =
        buildTerminalUpdate(screen, terminalSize, clearFirst, pendingBells, shown, update.data());
    shownRows = static_cast<std::sig_atomic_t>(screen.rows);
    shownCursorRow = static_cast<std::sig_atomic_t>(screen.cursorRow);
    shownCursorColumn = static_cast<std::sig_atomic_t>(screen.cursorColumn);
    shownClearedAttribute = screen.clearedAttribute;
    writeAll(update.data(), size);
}

// From a signal's handler: the terminal as it was found, once.
void putBackForSignal(Leaving leaving) {
    if (drawing != 0) {
        putTerminalBack(true, leaving);
        drawing = 0;
    }
}

void putBackForEnd() {
    putBackForSignal(Leaving::end);
}

// Ctrl-Z: the terminal is handed back before the run stops, and when the run
// goes on in the foreground the terminal is set up again and the screen
// drawn anew.
volatile std::sig_atomic_t handedBack = 0;

void handBackForStop() {
    handedBack = drawing;
    putBackForSignal(Leaving::forStop);
}

void takeBackAfterResume() {
    if (handedBack != 0 && inForeground()) {
        terminalSize = querySize();
        drawing = 1;
        setUpTerminal();
        sendUpdate(shownImage(), true);
    }
    handedBack = 0;
}

} // namespace

// A terminal's cells cannot be read back: the screen starts in light grey on
// black, as a terminal's own default colours are taken to be.
TextAttribute hostCursorAttribute() {
    return 0x07;
}

std::size_t hostOpenTerminal() {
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
    setTerminalRestorer(putBackForEnd);
    watchStops(handBackForStop, takeBackAfterResume);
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
    holdStops(true);
    if (drawing != 0) {
        sendUpdate(screen, clearFirst);
    }
    pendingBells = 0;
    holdStops(false);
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
    holdStops(true);
    if (drawing != 0) {
        putTerminalBack(false, Leaving::end);
        drawing = 0;
    }
    if (terminal >= 0) {
        ::close(terminal);
        terminal = -1;
    }
    holdStops(false);
}
