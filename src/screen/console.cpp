#include "screen/console.h"

#include "host/console_host.h"
#include "runtime/check_io.h"
#include "runtime/process.h"
#include "runtime/report_codes.h"
#include "screen/cursor_step.h"

#include <array>

namespace {

constexpr std::uint8_t blank = 0x20;
constexpr std::uint8_t lineFeed = 0x0A;
constexpr std::uint8_t carriageReturn = 0x0D;

// The screen lives in static storage: the program takes nothing from the
// heap. Until the console is set up it is a 25-row screen in memory, so that
// closing a console that was never set up is harmless.
struct Screen {
    std::array<std::uint8_t, maxScreenRows * rowBytes> cells;
    std::size_t rows;
    std::size_t cursorRow; // from 0
    std::size_t cursorColumn;
    TextAttribute attribute;
    TextAttribute clearedAttribute; // what the last clearing filled it with
};
Screen screen{{}, defaultScreenRows, 0, 0, terminalSetUpAttribute, terminalSetUpAttribute};

std::uint8_t* cellAt(std::size_t row, std::size_t column) {
    return &screen.cells[row * rowBytes + 2 * column];
}

void fillBlank(std::size_t firstRow, std::size_t rowCount) {
    for (std::size_t row = firstRow; row < firstRow + rowCount; ++row) {
        for (std::size_t column = 0; column < screenColumns; ++column) {
            std::uint8_t* cell = cellAt(row, column);
            cell[0] = blank;
            cell[1] = screen.attribute;
        }
    }
}

void show(bool clearFirst) {
    hostShowScreen(ScreenImage{screen.cells.data(), screen.rows, screen.cursorRow,
                               screen.cursorColumn, screen.clearedAttribute},
                   clearFirst);
}

// The whole screen moves up one row and a blank row in the current
// attribute comes in at the bottom.
void scrollUp() {
    std::size_t kept = (screen.rows - 1) * rowBytes;
    for (std::size_t i = 0; i < kept; ++i) {
        screen.cells[i] = screen.cells[i + rowBytes];
    }
    fillBlank(screen.rows - 1, 1);
}

void newLine() {
    if (screen.cursorRow + 1 < screen.rows) {
        ++screen.cursorRow;
    } else {
        scrollUp();
    }
}

// `byte` at the cursor, taken as `bytes` says: stored as its glyph, or
// acting as a control, and the cursor moved on by the one rule of it.
void putByte(std::uint8_t byte, TextBytes bytes = TextBytes::lineOutput) {
    CursorStep step = cursorStep(byte, screen.cursorColumn, bytes);
    if (step.glyph) {
        std::uint8_t* cell = cellAt(screen.cursorRow, screen.cursorColumn);
        cell[0] = byte;
        cell[1] = screen.attribute;
    }
    if (step.bell) {
        hostRingBell();
    }
    screen.cursorColumn = step.column;
    if (step.nextRow) {
        newLine();
    }
}

void putEndLine() {
    putByte(carriageReturn);
    putByte(lineFeed);
}

// Ctrl-Break is acted on here, after a write or at close: the keys typed
// ahead are thrown away, "^C" and a line end go to the cursor, and the run
// ends with 255.
void actOnBreak() {
    if (!hostTakeBreak()) {
        return;
    }
    hostDropTypeAhead();
    putByte('^');
    putByte('C');
    putEndLine();
    show(false);
    hostCloseTerminal();
    endProcess(statusInterrupted);
}

} // namespace

void consoleStart(std::size_t rows, TextAttribute underCursor) {
    // A failure's report must find the terminal put back, and a pending
    // Ctrl-Break acted on before it.
    setConsoleCloser(consoleClose);
    screen.rows = rows < 1 ? 1 : rows > maxScreenRows ? maxScreenRows : rows;
    screen.cursorRow = 0;
    screen.cursorColumn = 0;
    screen.attribute = static_cast<TextAttribute>(underCursor & 0x7F);
    screen.clearedAttribute = screen.attribute;
    fillBlank(0, screen.rows);
}

void consoleSetUp() {
    std::size_t rows = hostOpenTerminal();
    consoleStart(rows == 0 ? defaultScreenRows : rows, hostCursorAttribute());
}

void consoleClose() {
    actOnBreak();
    hostCloseTerminal();
}

void consoleClear() {
    screen.clearedAttribute = screen.attribute;
    fillBlank(0, screen.rows);
    screen.cursorRow = 0;
    screen.cursorColumn = 0;
    show(true);
}

VideoBuffer consoleScreenMemory() {
    return VideoBuffer{screen.cells.data(), screen.rows * rowBytes};
}

void consoleWait(std::uint32_t milliseconds) {
    show(false);
    hostSleep(milliseconds);
}

void consoleSetForeground(std::uint8_t colour) {
    screen.attribute = static_cast<TextAttribute>((screen.attribute & 0x70) | (colour & 0x0F));
}

void consoleSetAttribute(TextAttribute attribute) {
    screen.attribute = attribute;
}

void consoleWriteText(std::span<const std::uint8_t> text) {
    for (std::uint8_t byte : text) {
        putByte(byte);
    }
    show(false);
    actOnBreak();
}

void consoleWriteGlyphs(std::span<const std::uint8_t> text) {
    for (std::uint8_t byte : text) {
        putByte(byte, TextBytes::glyphs);
    }
    show(false);
    actOnBreak();
}

void consoleEndLine() {
    putEndLine();
    show(false);
    actOnBreak();
}

ScreenPosition consoleCursor() {
    return ScreenPosition{screen.cursorRow + 1, screen.cursorColumn + 1};
}

TextAttribute consoleAttribute() {
    return screen.attribute;
}

std::size_t consoleRows() {
    return screen.rows;
}
