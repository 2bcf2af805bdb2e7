// What the Windows console host exposes for its tests: Ctrl-Break cannot
// be sent to a program from outside under every console, so the tests call
// the event handler as the system would; and the cells it draws.
#pragma once

#include "textmode/video_buffer.h"

#include <cstdint>
#include <windows.h>

/// The console cell that shows `character` in `attribute`: the character's
/// glyph from the program's code page 437 table, the attribute without its
/// blink bit, which the console would show as a bright background.
CHAR_INFO consoleCell(std::uint8_t character, TextAttribute attribute);

/// Ctrl-Break and Ctrl-C set the console's Ctrl-Break flag and give TRUE;
/// closing the console window, logging off and shutting down put the
/// console back and end the run with status 255. The system calls this on a
/// thread of its own.
BOOL WINAPI handleConsoleEvent(DWORD event);
