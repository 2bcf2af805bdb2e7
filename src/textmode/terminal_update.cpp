/*
 * Turns screen cells into the escape sequences that draw them on an ANSI terminal. Helpers take a
 * write position in the caller's buffer and return the one after it, so a length is the last
 * position minus the start. An update sends the cells that differ from the ShownScreen its caller
 * keeps between calls, then records the new state there. The end of a run builds on the restore
 * sequence.
 */
#include "textmode/terminal_update.h"

#include "runtime/byte_string.h"
#include "textmode/code_page_437.h"
#include "textmode/pc_colours.h"

namespace {

// Digits come out lowest first, so they are collected and then written backwards; twenty hold the
// largest 64-bit value.
std::uint8_t* putNumber(std::uint8_t* at, std::size_t value) {
    std::uint8_t digits[20];
    std::size_t count = 0;
    // Runs at least once, so that 0 is written as "0".
    do {
        digits[count++] = static_cast<std::uint8_t>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        *at++ = digits[--count];
    }
    return at;
}

// Cursor position from 0; the terminal counts from 1.
std::uint8_t* putCursorMove(std::uint8_t* at, std::size_t row, std::size_t column) {
    at = putText(at, "\x1b[");
    at = putNumber(at, row + 1);
    *at++ = ';';
    at = putNumber(at, column + 1);
    *at++ = 'H';
    return at;
}

std::size_t lesser(std::size_t a, std::size_t b) {
    return a < b ? a : b;
}

} // namespace

std::uint8_t* putAttribute(std::uint8_t* at, TextAttribute attribute) {
    unsigned foreground = attribute & 0x0Fu;
    unsigned background = (attribute >> 4) & 0x07u;
    // Starting from 0 drops a blink left over from the cell before.
    at = putText(at, "\x1b[0;");
    // Attribute 0x1E has foreground 14, giving 90 + 3 = 93, and background 1, giving 40 + 4 = 44:
    // ESC[0;93;44m.
    at = putNumber(at, (foreground < 8 ? 30u : 90u) + ansiColourOfPc[foreground & 7u]);
    *at++ = ';';
    at = putNumber(at, 40u + ansiColourOfPc[background]);
    if ((attribute & 0x80u) != 0) {
        at = putText(at, ";5");
    }
    *at++ = 'm';
    return at;
}

std::size_t buildTerminalUpdate(const ScreenImage& screen, TerminalSize terminal, bool clearFirst,
                                std::size_t bells, ShownScreen& shown, std::uint8_t* out) {
    std::uint8_t* at = putText(out, "\x1b[?25l");
    bool sendAll = clearFirst || !shown.known;
    // Where the terminal's cursor stands while drawing, and whether that is
    // known: after the last column the terminal may be about to wrap.
    std::size_t penRow = 0;
    std::size_t penColumn = 0;
    bool penKnown = false;
    // No attribute byte equals -1, so the first cell sent always sets its colours.
    int penAttribute = -1;
    if (clearFirst) {
        // The reset comes before the erase because many terminals fill erased cells with the
        // current background.
        at = putText(at, "\x1b[0m\x1b[H\x1b[2J");
        penKnown = true;
    }
    std::size_t rows = lesser(lesser(screen.rows, terminal.rows), maxScreenRows);
    std::size_t columns = lesser(screenColumns, terminal.columns);
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            std::size_t cell = row * rowBytes + 2 * column;
            std::uint8_t character = screen.cells[cell];
            std::uint8_t attribute = screen.cells[cell + 1];
            if (!sendAll && shown.cells[cell] == character && shown.cells[cell + 1] == attribute) {
                continue;
            }
            if (!penKnown || penRow != row || penColumn != column) {
                at = putCursorMove(at, row, column);
            }
            if (penAttribute != attribute) {
                at = putAttribute(at, attribute);
                penAttribute = attribute;
            }
            at = putGlyph(at, character);
            penRow = row;
            penColumn = column + 1;
            // On an 80-column terminal, column 79 leaves penColumn at 80, so the next cell sent
            // gets an explicit move.
            penKnown = penColumn < terminal.columns;
        }
    }
    for (std::size_t i = 0; i < lesser(bells, maxBellsPerUpdate); ++i) {
        *at++ = '\a';
    }
    // With a size of 0 the subtractions below would wrap to a huge position.
    if (terminal.rows > 0 && terminal.columns > 0) {
        at = putCursorMove(at, lesser(screen.cursorRow, terminal.rows - 1),
                           lesser(screen.cursorColumn, terminal.columns - 1));
    }
    at = putText(at, "\x1b[?25h");
    // Cells the terminal was too small to show are recorded too: once it grows, unchanged ones are
    // sent only with clearFirst or when shown is not known.
    std::size_t size = lesser(screen.rows, maxScreenRows) * rowBytes;
    for (std::size_t i = 0; i < size; ++i) {
        shown.cells[i] = screen.cells[i];
    }
    shown.known = true;
    return static_cast<std::size_t>(at - out);
}

std::size_t buildTerminalRestore(std::size_t cursorRow, std::size_t cursorColumn,
                                 TerminalSize terminal, std::uint8_t* out) {
    std::uint8_t* at = putText(out, "\x1b[0m\x1b[?25h");
    if (terminal.rows > 0 && terminal.columns > 0) {
        at = putCursorMove(at, lesser(cursorRow, terminal.rows - 1),
                           lesser(cursorColumn, terminal.columns - 1));
    }
    return static_cast<std::size_t>(at - out);
}

std::size_t buildTerminalEnd(std::size_t rowBelow, TerminalSize terminal, std::uint8_t* out) {
    PictureEnd end = pictureEnd(rowBelow, terminal.rows);
    std::size_t size = buildTerminalRestore(end.row, 0, terminal, out);
    // On 25 rows, rowBelow 25 puts the cursor on row 24 and the line end scrolls; rowBelow 10 adds
    // nothing.
    if (end.scrollOneRow && terminal.rows > 0) {
        putText(out + size, "\r\n");
        size += 2;
    }
    return size;
}
