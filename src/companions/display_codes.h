// The board's display codes as a display file holds them: "@CLS@",
// "@PAUSE@", and "@" with two hexadecimal digits and "@" for a colour.
// Every other byte, an "@" that starts no code included, is text that the
// board shows as it is.
#pragma once

#include "textmode/video_buffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

enum class DisplayPiece : std::uint8_t { text, clearScreen, pause, colour };

struct DisplayToken {
    DisplayPiece piece;
    /// Bytes the token takes, at least 1.
    std::size_t length;
    /// For a colour: background digit, then foreground digit.
    TextAttribute attribute;
};

/// The token at the start of `bytes` (not empty): a display code, or a run
/// of text up to the next "@" that starts a code.
DisplayToken nextDisplayToken(std::span<const std::uint8_t> bytes);

/// Whether `bytes` start with what looks meant as a colour code but is none:
/// "@", two visible bytes other than "@" that are not both hexadecimal
/// digits, "@". The board shows such a code as text.
bool startsMalformedColourCode(std::span<const std::uint8_t> bytes);
