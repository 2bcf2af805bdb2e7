// What the console needs of the host system: a terminal to show the screen
// on, the bell, a clock to wait by, and the Ctrl-Break key. The host layer
// implements these in console_<platform>.cpp; the console's tests link a
// fake of them instead.
#pragma once

#include "textmode/screen_image.h"
#include "textmode/video_buffer.h"

#include <cstddef>
#include <cstdint>

/// Opens the operator's terminal and sets it up for drawing (input echo off),
/// and has an end by a signal put it back (setTerminalRestorer) and, where
/// the system has job control, a stop hand it back (watchStops). The
/// signals and Ctrl-Break themselves are watched from the start of the run
/// by main (watchSignals). Gives the terminal's rows, or 0 when there is no
/// terminal to draw on and the screen lives in memory only.
std::size_t hostOpenTerminal();

/// The attribute of the cell under the cursor as hostOpenTerminal found it,
/// which the screen starts in. Where the cells cannot be read back (a Unix
/// terminal), and without a terminal, it is 0x07: light grey on black.
TextAttribute hostCursorAttribute();

/// Brings the terminal to show `screen`: only the cells that differ from what
/// it shows are sent, at once. With `clearFirst` the whole terminal is
/// cleared first and every cell is sent. Does nothing without a terminal.
void hostShowScreen(const ScreenImage& screen, bool clearFirst);

/// Sounds the bell with the next update of the screen.
void hostRingBell();

/// Returns after `milliseconds` on the monotonic clock, whatever signals
/// arrive meanwhile.
void hostSleep(std::uint32_t milliseconds);

/// Tells whether Ctrl-Break was pressed since the last call, and forgets it.
bool hostTakeBreak();

/// Throws away the keys typed ahead and not yet read.
void hostDropTypeAhead();

/// Puts the terminal back as it was found, at the end of a run: colours
/// reset, cursor shown at the start of the row below what the terminal
/// shows of the picture (rowBelowPicture; the terminal scrolls where there is
/// no such row), input echo as before. An end by a signal does the same.
/// Safe to call when no terminal was opened, and more than once.
void hostCloseTerminal();
