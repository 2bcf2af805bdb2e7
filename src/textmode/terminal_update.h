// The bytes that bring an ANSI terminal from what it shows to what the
// screen holds: cursor moves, SGR colours and UTF-8 glyphs, built without
// touching any device. The POSIX console host and quipz-view draw with
// these.
#pragma once

#include "textmode/screen_image.h"
#include "textmode/video_buffer.h"

#include <array>
#include <cstddef>
#include <cstdint>

/// The terminal's size in character cells.
struct TerminalSize {
    std::size_t rows;
    std::size_t columns;
};

/// What the terminal shows of the screen: the cells last sent to it, valid
/// once `known`.
struct ShownScreen {
    std::array<std::uint8_t, maxScreenRows * rowBytes> cells;
    bool known;
};

/// The most bells one update sounds; more in one write run together anyway.
inline constexpr std::size_t maxBellsPerUpdate = 8;

/// Room for the longest update: every cell with a cursor move, a colour
/// change and a three-byte glyph, plus what comes before and after.
inline constexpr std::size_t maxUpdateBytes =
    64 + maxBellsPerUpdate + maxScreenRows * screenColumns * (10 + 12 + 3);

/// Room for the sequence that leaves the terminal as found (either kind).
inline constexpr std::size_t maxRestoreBytes = 32;

/// The SGR parameters of `attribute`: PC colours in the terminal's colour
/// order, foregrounds 8-15 as bright (90-97), blink as 5. Writes
/// "ESC[0;fg;bg[;5]m" at `at` and returns the position after it.
std::uint8_t* putAttribute(std::uint8_t* at, TextAttribute attribute);

/// Builds at `out` the bytes that make the terminal of size `terminal` show
/// `screen` in its top-left corner, given that it shows `shown`, and records
/// the new state in `shown`. Only cells that differ are sent, unless
/// `clearFirst` (the whole terminal is erased first) or `shown` is not known.
/// Cells right of the terminal's last column or below its last row are left
/// out, so nothing wraps. Sounds `bells` bells (at most maxBellsPerUpdate).
/// Hides the cursor while drawing and shows it at the screen's cursor after.
/// Gives the count of bytes built, at most maxUpdateBytes.
std::size_t buildTerminalUpdate(const ScreenImage& screen, TerminalSize terminal, bool clearFirst,
                                std::size_t bells, ShownScreen& shown, std::uint8_t* out);

/// Builds at `out` the bytes that hand the terminal back: colours reset, the
/// cursor shown at row `cursorRow`, column `cursorColumn` (from 0, kept
/// inside `terminal`). Uses no library call, so a signal handler may use it.
/// Gives the count of bytes built, at most maxRestoreBytes.
std::size_t buildTerminalRestore(std::size_t cursorRow, std::size_t cursorColumn,
                                 TerminalSize terminal, std::uint8_t* out);

/// As buildTerminalRestore, for the end of a run: the cursor at the start of
/// row `rowBelow` (from 0), the row below the picture (rowBelowPicture).
/// Where that is past the terminal's last row, the cursor goes to the start
/// of the last row and a line end scrolls the terminal up one row, so that
/// nothing that follows lands on the picture.
std::size_t buildTerminalEnd(std::size_t rowBelow, TerminalSize terminal, std::uint8_t* out);
