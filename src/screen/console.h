// The operator's screen: an 80-column text screen held in memory, with a
// cursor, a current attribute and PC line output. The host shows it on the
// terminal as it changes; the model itself knows nothing of terminals.
#pragma once

#include "textmode/video_buffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

/// The attribute the screen has before it is set up: light grey on black.
inline constexpr TextAttribute terminalSetUpAttribute = 0x07;

/// A screen position, rows and columns counted from 1 at the top-left cell.
struct ScreenPosition {
    std::size_t row;
    std::size_t column;
};

/// Sets the console up for the run, before anything is drawn: opens the
/// operator's terminal when there is one to draw on (otherwise the screen
/// lives in memory only, 25 rows), takes the screen's rows from it, starts
/// in the attribute the host found under the cursor. A Ctrl-Break, which
/// main's watch of the signals notes, is acted on from then on, after each
/// write and at the close.
void consoleSetUp();

/// Sets up the screen model alone, without touching any terminal: `rows`
/// rows (1 to maxScreenRows; more are capped), the current attribute
/// `underCursor` with its blink bit cleared, the cursor at row 1, column 1,
/// every cell a blank in that attribute. consoleSetUp ends with this. From
/// then on a failure's report closes the console first (consoleClose).
void consoleStart(std::size_t rows, TextAttribute underCursor);

/// Closes the console at the end of every run, complete or failed: acts on a
/// pending Ctrl-Break as a write does (which ends the run with status 255),
/// then puts the terminal back as it was found, with the cursor at the start
/// of the row below the lowest row drawn, so that what the shell writes next
/// comes below the picture.
void consoleClose();

/// Every cell becomes a blank in the current attribute; the cursor goes to
/// row 1, column 1. The whole terminal is cleared.
void consoleClear();

/// The screen's cell memory: consoleRows() rows of 80 cells. What is stored
/// there shows on the terminal by the next console operation.
VideoBuffer consoleScreenMemory();

/// Shows what screen memory holds, then returns after `milliseconds`; the
/// screen does not change meanwhile.
void consoleWait(std::uint32_t milliseconds);

/// The current attribute becomes (attribute AND 0x70) OR `colour`, for a
/// colour of 0-15: background kept, blink off.
void consoleSetForeground(std::uint8_t colour);

/// The current attribute becomes `attribute`, background and blink
/// included, as a display file's colour code sets it.
void consoleSetAttribute(TextAttribute attribute);

/// Puts `text` through the line output from the cursor onward: carriage
/// return, line feed (scrolling from the bottom row), backspace and bell act;
/// every other byte is stored as its glyph in the current attribute, wrapping
/// past column 80. Acts on a pending Ctrl-Break afterwards.
void consoleWriteText(std::span<const std::uint8_t> text);

/// Puts `text` from the cursor onward as a display file's viewer shows it:
/// carriage return and line feed act as in consoleWriteText; every other
/// byte, backspace and bell included, is stored as its glyph. Acts on a
/// pending Ctrl-Break afterwards.
void consoleWriteGlyphs(std::span<const std::uint8_t> text);

/// A carriage return and a line feed at the cursor; acts on a pending
/// Ctrl-Break afterwards.
void consoleEndLine();

/// Where the cursor is.
ScreenPosition consoleCursor();

/// The current attribute.
TextAttribute consoleAttribute();

/// The screen's rows.
std::size_t consoleRows();
