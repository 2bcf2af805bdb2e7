// Crunched screen images: a compact byte stream of characters, colours, line
// advances and runs, drawn straight into screen memory.
//
// The stream has no header, no stored size and no terminator; its length
// travels beside it. Each byte that is not a run's operand is one of these
// kinds, told by its value:
//
//   0x00-0x0F  foreground code: attribute bits 0-3 become the value
//   0x10-0x17  background code: attribute bits 4-6 become the value - 0x10
//   0x18       next-line code: the line start moves on by one row (160 bytes)
//              and writing goes on there, however far the line was written
//   0x19 n     blank-run code: n + 1 blanks (0x20)
//   0x1A n c   character-run code: n + 1 cells of the character c, any byte
//   0x1B       blink code: attribute bit 7 is inverted
//   0x1C-0x1F  ignored code
//   0x20-0xFF  literal: one cell of this character
//
// Every cell written takes the current attribute. Literals and runs go on at
// consecutive cells: past column 80 they carry on in the next row.
#pragma once

#include "textmode/video_buffer.h"

#include <cstdint>

/// The first byte of each kind of code; the foreground codes start at 0.
namespace crunchedCode {
inline constexpr std::uint8_t foreground = 0x00;
inline constexpr std::uint8_t background = 0x10;
inline constexpr std::uint8_t nextLine = 0x18;
inline constexpr std::uint8_t blankRun = 0x19;
inline constexpr std::uint8_t characterRun = 0x1A;
inline constexpr std::uint8_t blink = 0x1B;
inline constexpr std::uint8_t firstIgnored = 0x1C;
inline constexpr std::uint8_t firstLiteral = 0x20;
} // namespace crunchedCode

/// Draws the crunched stream's first `length` bytes into `target`, its top-left at `destination`.
void expandCrunchedImage(const std::uint8_t* source, std::uint16_t destination,
                         std::uint16_t length, VideoBuffer target);
