// Test support: the console's screen memory read by position, rows and
// columns counted from 1.
#pragma once

#include "screen/console.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline std::uint8_t charAt(std::size_t row, std::size_t column) {
    return consoleScreenMemory().bytes[rowBytes * (row - 1) + 2 * (column - 1)];
}

inline std::uint8_t attributeAt(std::size_t row, std::size_t column) {
    return consoleScreenMemory().bytes[rowBytes * (row - 1) + 2 * (column - 1) + 1];
}

/// The characters of `row`, all 80 columns.
inline std::string rowText(std::size_t row) {
    std::string text;
    for (std::size_t column = 1; column <= screenColumns; ++column) {
        text += static_cast<char>(charAt(row, column));
    }
    return text;
}
