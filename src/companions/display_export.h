// A display file turned into an ANSI art file, for boards that show ANSI
// display files rather than the board's "@" codes.
#pragma once

#include "textmode/video_buffer.h"

#include <cstdint>
#include <span>
#include <vector>

/// The SGR sequence that sets `attribute` as ANSI art writes it, which a PC
/// ANSI terminal understands: "ESC[0;" then "1;" for a bright foreground,
/// the foreground 30-37, the background 40-47, ";5" for blink, and "m".
std::vector<std::uint8_t> ansiArtAttribute(TextAttribute attribute);

/// The display file `bytes` as ANSI art: "@CLS@" becomes the sequence that
/// clears the screen and homes the cursor, each colour code its SGR
/// sequence, "@PAUSE@" nothing (an ANSI file cannot wait for a key); every
/// other byte, line ends and "@" that start no code included, is kept as it
/// is. The colours are reset at the end.
std::vector<std::uint8_t> ansiArtOf(std::span<const std::uint8_t> bytes);
