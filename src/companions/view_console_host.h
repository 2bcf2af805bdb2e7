// quipz-view's terminal: where the console's screen model, which holds the
// caller's screen as it holds a run's, is shown, and the keys for a pause.
// The view's target in CMake links the file of the system the build is for:
//
// - view_console_host_posix.cpp is a console host of the view's own
//   (host/console_host.h), linked in place of the host layer's, which draws
//   on /dev/tty (console_posix.cpp). It draws on standard output instead,
//   and only when the view asks, at its pauses and at its end, through the
//   same terminal update the splash screen uses; it waits for no clock and
//   watches for no Ctrl-Break. Keys are read from the terminal.
// - view_console_host_windows.cpp goes with the host layer's own console
//   (console_windows.cpp), which draws the screen on the console window as
//   it changes, cell by cell, as it draws a run's. Keys are read from the
//   console's input.
#pragma once

#include <cstddef>

struct ViewTerminal {
    /// Rows of the caller's screen: the terminal's, or 25 when there is no
    /// terminal to draw on (standard output is none; on Windows, the
    /// program has no console).
    std::size_t rows;
    /// Whether a pause can wait for a key: there is a terminal to draw on,
    /// and keys can be read from it.
    bool canPause;
};

/// Takes the size of the terminal (on Linux, the one on standard output),
/// finds the terminal to read keys from and sees that the terminal is put
/// back as found when an ending signal or Ctrl-C comes. On Windows the
/// console's window is cleared here, and from then on the console's screen
/// shows there as it changes.
ViewTerminal viewOpen();

/// Brings the terminal to show the console's screen, with the terminal's
/// cursor at row `row`, column `column` (from 1): on Linux it sends what
/// changed since the last call to standard output, the first call clearing
/// the terminal.
void viewShow(std::size_t row, std::size_t column);

/// viewShow with the cursor where the console's cursor is.
void viewShow();

/// Waits for one key. Gives false for Ctrl-C, which ends the view.
bool viewWaitForKey();

/// Leaves the terminal as found: colours reset, the cursor shown where the
/// console's cursor is.
void viewClose();

/// 0 while every write to standard output worked; else the first failing
/// write's errno.
int viewOutputError();
