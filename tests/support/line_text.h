// Test support: quip lines as strings, and strings as quip lines.
#pragma once

#include "textfile/line_file.h"

#include <cstring>
#include <string>

/// The bytes of `line` as a string.
inline std::string text(const LineText& line) {
    return std::string(line.bytes, line.bytes + line.length);
}

/// A line holding `text` (at most maxLineLength bytes).
inline LineText lineOf(const std::string& text) {
    LineText line;
    line.length = static_cast<std::uint8_t>(text.size());
    std::memcpy(line.bytes, text.data(), text.size());
    return line;
}
