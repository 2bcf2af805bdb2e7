// How a byte of text moves the screen's cursor, the one rule that the
// console draws by and that the export counts a display file's rows by, so
// that the two can never disagree on where a file's text lands.
#pragma once

#include "textmode/video_buffer.h"

#include <cstddef>
#include <cstdint>

/// How the bytes of a text are taken: as the line output takes them
/// (carriage return, line feed, backspace and bell act), or as a display
/// file's viewer shows them (only carriage return and line feed act).
enum class TextBytes : std::uint8_t { lineOutput, glyphs };

/// What one byte does at the cursor.
struct CursorStep {
    bool glyph = false;   ///< the byte is stored as its glyph at the column it was put at
    bool bell = false;    ///< the byte rings the bell and moves nothing
    bool nextRow = false; ///< the cursor goes a row down (a line feed, or a wrap past column 80)
    std::size_t column{}; ///< the cursor's column (from 0) after the byte
};

/// What `byte`, put at `column` (from 0), does as `bytes` takes it.
constexpr CursorStep cursorStep(std::uint8_t byte, std::size_t column, TextBytes bytes) {
    constexpr std::uint8_t bell = 0x07;
    constexpr std::uint8_t backspace = 0x08;
    constexpr std::uint8_t lineFeed = 0x0A;
    constexpr std::uint8_t carriageReturn = 0x0D;
    CursorStep step;
    step.column = column;
    if (byte == carriageReturn) {
        step.column = 0;
    } else if (byte == lineFeed) {
        step.nextRow = true;
    } else if (bytes == TextBytes::lineOutput && byte == backspace) {
        step.column = column > 0 ? column - 1 : 0;
    } else if (bytes == TextBytes::lineOutput && byte == bell) {
        step.bell = true;
    } else {
        // A glyph in the last column wraps the cursor to the next row's start.
        step.glyph = true;
        step.column = column + 1 == screenColumns ? 0 : column + 1;
        step.nextRow = step.column == 0;
    }
    return step;
}
