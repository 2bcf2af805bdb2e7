// The board's display codes as a display file holds them: "@CLS@",
// "@PAUSE@", and "@" with two hexadecimal digits and "@" for a colour.
// Every other byte, an "@" that starts no code included, is text that the
// board shows as it is; but boards know other codes too, which a quip may
// hold and a board may run.
#pragma once

#include "bulletin/bulletin_layout.h"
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

/// Where the first malformed colour code of `line` starts, read from the
/// left as a board reads it, each display code passed over whole (so that
/// "@0C@XY@07@" holds none: its "@XY@" is no four bytes a board sees
/// together); line.size() where there is none.
std::size_t firstMalformedColourCode(std::span<const std::uint8_t> line);

/// The columns a line takes on the screen: display codes take none.
std::size_t shownColumns(std::span<const std::uint8_t> line);

/// The columns a quip line has on the caller's screen from the bulletin's
/// quipColumn, where it begins: a wider one shows its end on a row of its
/// own.
inline constexpr std::size_t quipRowColumns = screenColumns - (quipColumn - 1);

/// A code that a board may run although the bulletin has no such code,
/// where one is found: its offset and its length (0 where there is none).
struct BoardCode {
    std::size_t at;
    std::size_t length;
};

/// The first code of `line` that a board may run ("@USER@", "|07", "|CL"), as a board reads it.
BoardCode firstBoardCode(std::span<const std::uint8_t> line);
