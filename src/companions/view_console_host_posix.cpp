#include "companions/view_console_host.h"

#include "host/console_host.h"
#include "runtime/posix_io.h"
#include "runtime/signals_posix.h"
#include "screen/console.h"
#include "textmode/terminal_update.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr std::size_t defaultColumns = screenColumns;

TerminalSize terminal{defaultScreenRows, defaultColumns};
ShownScreen shown{};
bool cleared = false;
std::size_t bells = 0;
int outputError = 0;

// Keys for the pauses, and the terminal's settings while one waits.
int keys = -1;
termios keysFound{};
volatile std::sig_atomic_t keysRaw = 0;

std::uint8_t update[maxUpdateBytes];

void writeOut(const std::uint8_t* bytes, std::size_t size) {
    if (outputError != 0) {
        return;
    }
    StoreResult stored = storeAll(STDOUT_FILENO, bytes, size);
    if (stored.stored < size) {
        outputError = stored.error != 0 ? stored.error : EIO;
    }
}

// Puts the terminal back and ends the process by the signal, from the
// handler: only calls a signal handler may make.
void endBySignal(int signal) {
    if (keysRaw != 0) {
        tcsetattr(keys, TCSANOW, &keysFound);
    }
    std::uint8_t restore[maxRestoreBytes];
    ScreenPosition cursor = consoleCursor();
    std::size_t size = buildTerminalRestore(cursor.row - 1, cursor.column - 1, terminal, restore);
    ssize_t ignored = ::write(STDOUT_FILENO, restore, size);
    (void)ignored;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

ViewTerminal viewOpen() {
    ViewTerminal view{defaultScreenRows, false};
    winsize size{};
    if (isatty(STDOUT_FILENO) == 0) {
        return view;
    }
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        terminal = TerminalSize{size.ws_row, size.ws_col};
        view.rows = size.ws_row < maxScreenRows ? size.ws_row : maxScreenRows;
    }
    keys = isatty(STDIN_FILENO) != 0 ? STDIN_FILENO : ::open("/dev/tty", O_RDONLY | O_CLOEXEC);
    view.canPause = keys >= 0 && tcgetattr(keys, &keysFound) == 0;
    watchEndingSignals(endBySignal);
    return view;
}

void viewShow(std::size_t row, std::size_t column) {
    VideoBuffer memory = consoleScreenMemory();
    ScreenImage image{memory.bytes, consoleRows(), row - 1, column - 1};
    std::size_t size = buildTerminalUpdate(image, terminal, !cleared, bells, shown, update);
    cleared = true;
    bells = 0;
    writeOut(update, size);
}

void viewShow() {
    ScreenPosition cursor = consoleCursor();
    viewShow(cursor.row, cursor.column);
}

bool viewWaitForKey() {
    termios raw = keysFound;
    // Ctrl-C comes as a key here, so that the view can end itself and
    // leave the terminal as found.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    keysRaw = 1;
    tcsetattr(keys, TCSANOW, &raw);
    std::uint8_t key = 0;
    ssize_t got = retryInterrupted([&] { return ::read(keys, &key, 1); });
    // The rest of a key that sends several bytes, such as an arrow.
    tcflush(keys, TCIFLUSH);
    tcsetattr(keys, TCSANOW, &keysFound);
    keysRaw = 0;
    constexpr std::uint8_t ctrlC = 3;
    return !(got == 1 && key == ctrlC);
}

void viewClose() {
    std::uint8_t restore[maxRestoreBytes];
    ScreenPosition cursor = consoleCursor();
    std::size_t size = buildTerminalRestore(cursor.row - 1, cursor.column - 1, terminal, restore);
    writeOut(restore, size);
}

int viewOutputError() {
    return outputError;
}

// The console host's calls: the view draws at its pauses and at its end,
// so a show in between draws nothing, and there is no Ctrl-Break to watch.
std::size_t hostOpenTerminal() {
    return 0;
}
TextAttribute hostCursorAttribute() {
    return terminalSetUpAttribute;
}
void hostShowScreen(const ScreenImage&, bool) {}
void hostRingBell() {
    ++bells;
}
void hostSleep(std::uint32_t) {}
bool hostTakeBreak() {
    return false;
}
void hostDropTypeAhead() {}
void hostCloseTerminal() {}
