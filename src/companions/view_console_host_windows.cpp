// quipz-view's terminal on Windows: the host layer's console itself
// (console_windows.cpp) draws the caller's screen on the console window,
// cell by cell as the view writes, as it draws a run's banner, under the
// run's policy for the console's events (runtime/signals.h): a Ctrl-C while
// the file is drawn ends the view as it ends a run, with "^C" and 255, and
// closing the window ends it too. What only the view needs is here: the
// window cleared before the file is drawn, the cursor put where the pause's
// prompt ends, and the keys for a pause, read from the console's input with
// Ctrl-C as a key. At its end the view leaves the cursor where the file's
// text left it, as on Linux, not below the picture as a run leaves it: the
// console is let go of with the process.

#include "companions/view_console_host.h"

#include "host/console_host.h"
#include "runtime/io_status.h"
#include "runtime/signals.h"
#include "screen/console.h"

#include <windows.h>

namespace {

// The console's input, for the pauses; its mode as found.
HANDLE keys = INVALID_HANDLE_VALUE;
DWORD keysFound = 0;

// How often the wait for a key looks for a Ctrl-C that came as a console
// event rather than as a key.
constexpr DWORD keyWaitMilliseconds = 50;

// Keys that are only held with another, which the pause waits past.
constexpr WORD modifierKeys[] = {VK_SHIFT,   VK_CONTROL, VK_MENU, VK_CAPITAL,
                                 VK_NUMLOCK, VK_SCROLL,  VK_LWIN, VK_RWIN};

bool isModifier(WORD key) {
    for (WORD modifier : modifierKeys) {
        if (key == modifier) {
            return true;
        }
    }
    return false;
}

} // namespace

ViewTerminal viewOpen() {
    watchSignals(nullptr); // a view replaces no file
    std::size_t rows = hostOpenTerminal();
    if (rows == 0) {
        return ViewTerminal{defaultScreenRows, false};
    }
    // The window is cleared in the caller's colours before the first cell
    // of the file shows: a screen of blanks, light grey on black.
    consoleStart(rows, terminalSetUpAttribute);
    consoleClear();
    keys = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
    bool canPause = keys != INVALID_HANDLE_VALUE && GetConsoleMode(keys, &keysFound);
    return ViewTerminal{consoleRows(), canPause};
}

void viewShow(std::size_t row, std::size_t column) {
    VideoBuffer memory = consoleScreenMemory();
    hostShowScreen(ScreenImage{memory.bytes, consoleRows(), row - 1, column - 1}, false);
}

void viewShow() {
    ScreenPosition cursor = consoleCursor();
    viewShow(cursor.row, cursor.column);
}

bool viewWaitForKey() {
    // Ctrl-C comes as a key here, so that the view can end itself; where
    // the console sends it as an event all the same, the event's note of it
    // ends the wait.
    SetConsoleMode(keys, keysFound & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT |
                                                         ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    constexpr WCHAR ctrlC = 3;
    bool interrupted = false;
    for (;;) {
        if (interruptPending()) {
            interrupted = true;
            break;
        }
        if (WaitForSingleObject(keys, keyWaitMilliseconds) != WAIT_OBJECT_0) {
            continue;
        }
        INPUT_RECORD record{};
        DWORD read = 0;
        if (!ReadConsoleInputW(keys, &record, 1, &read)) {
            break; // the console is gone: nothing to wait for
        }
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (read == 1 && record.EventType == KEY_EVENT && key.bKeyDown &&
            !isModifier(key.wVirtualKeyCode)) {
            interrupted = key.uChar.UnicodeChar == ctrlC;
            break;
        }
    }
    // The rest of a key that sends several events, and of what was typed.
    FlushConsoleInputBuffer(keys);
    SetConsoleMode(keys, keysFound);
    return !interrupted;
}

void viewClose() {
    viewShow();
    if (keys != INVALID_HANDLE_VALUE) {
        CloseHandle(keys);
        keys = INVALID_HANDLE_VALUE;
    }
}

int viewOutputError() {
    return 0; // the console's cells are no stream that fails
}
