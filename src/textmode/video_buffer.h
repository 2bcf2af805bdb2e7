// Text-screen cell memory.
#pragma once

#include <cstddef>
#include <cstdint>

/// Cells per screen row, and bytes per row: each cell is a character in code
/// page 437 followed by its attribute.
inline constexpr std::size_t screenColumns = 80;
inline constexpr std::size_t rowBytes = 2 * screenColumns;

/// Rows of the screen when there is no terminal to take them from.
inline constexpr std::size_t defaultScreenRows = 25;

/// The most rows a screen holds; a taller terminal shows the screen in its
/// top rows. Screen memory is static storage, sized for this.
inline constexpr std::size_t maxScreenRows = 128;

/// One byte of PC text colour: bits 0-3 foreground, 4-6 background, 7 blink.
using TextAttribute = std::uint8_t;

/// A view of text-screen memory: `size` bytes, row after row of 80 cells. The
/// cell at row r, column c (from 0) starts at byte 2 * (80 * r + c).
struct VideoBuffer {
    std::uint8_t* bytes;
    std::size_t size;
};
