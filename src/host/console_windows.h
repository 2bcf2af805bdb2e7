// What the Windows console host exposes for its tests: the cells it draws.
#pragma once

#include "textmode/video_buffer.h"

#include <cstdint>
#include <windows.h>

/// The console cell that shows `character` in `attribute`: the character's
/// glyph from the program's code page 437 table, the attribute without its
/// blink bit, which the console would show as a bright background.
CHAR_INFO consoleCell(std::uint8_t character, TextAttribute attribute);
