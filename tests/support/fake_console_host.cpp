// The console's host for the screen tests, linked in place of the host
// layer's console.

#include "fake_console_host.h"

#include "host/console_host.h"

#include <cstdio>

FakeHost fakeHost;

std::size_t hostOpenTerminal() {
    return fakeHost.terminalRows;
}

TextAttribute hostCursorAttribute() {
    return fakeHost.cursorAttribute;
}

void hostShowScreen(const ScreenImage& screen, bool clearFirst) {
    fakeHost.frames.push_back(
        {std::vector<std::uint8_t>(screen.cells, screen.cells + screen.rows * rowBytes),
         {screen.cursorRow + 1, screen.cursorColumn + 1},
         clearFirst,
         screen.clearedAttribute});
}

void hostRingBell() {
    ++fakeHost.bells;
}

void hostSleep(std::uint32_t milliseconds) {
    fakeHost.sleeps.push_back(milliseconds);
    fakeHost.framesBeforeSleep.push_back(fakeHost.frames.size());
    fakeHost.breakPressed = fakeHost.breakPressed || fakeHost.breakDuringSleep;
}

bool hostTakeBreak() {
    bool pressed = fakeHost.breakPressed;
    fakeHost.breakPressed = false;
    return pressed;
}

void hostDropTypeAhead() {
    ++fakeHost.typeAheadDrops;
}

// A test that ends the run (Ctrl-Break) can only report through its exit
// status and standard error: the terminal's last state is written there.
void hostCloseTerminal() {
    ++fakeHost.closes;
    // The cursor as last shown; the real host then takes it below the picture.
    ScreenPosition cursor =
        fakeHost.frames.empty() ? ScreenPosition{1, 1} : fakeHost.frames.back().cursor;
    std::fprintf(stderr, "closed: cursor %zu,%zu; drops %d", cursor.row, cursor.column,
                 fakeHost.typeAheadDrops);
    if (cursor.row > 1 && !fakeHost.frames.empty()) {
        // The start of the row above the cursor, as the terminal last got it.
        const std::uint8_t* above = &fakeHost.frames.back().cells[rowBytes * (cursor.row - 2)];
        std::fprintf(stderr, "; above %c%c %02X %02X", above[0], above[2], above[1], above[3]);
    }
    std::fprintf(stderr, "\n");
}
