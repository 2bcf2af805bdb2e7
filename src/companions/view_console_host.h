// quipz-view's console host. The view links this file in place of the host
// layer's console (console_linux.cpp): it implements host/console_host.h,
// so the console's screen model holds the caller's screen as it holds the
// run's, and it is chosen at link time, by the view's target in CMake. It
// draws on standard output, not /dev/tty, and only when the view asks, at
// its pauses and at its end, through the same terminal update the splash
// screen uses; it waits for no clock and watches for no Ctrl-Break. The
// calls below are the view's own: the terminal's size, the drawing and the
// keys for a pause, read from the terminal.
#pragma once

#include <cstddef>

struct ViewTerminal {
    /// Rows of the caller's screen: the terminal's, or 25 when standard
    /// output is no terminal.
    std::size_t rows;
    /// Whether a pause can wait for a key: standard output is a terminal and
    /// a terminal can be read.
    bool canPause;
};

/// Takes the size of the terminal on standard output, finds the terminal
/// to read keys from and sees that the terminal is put back as found when
/// an ending signal comes.
ViewTerminal viewOpen();

/// Sends what changed on the console's screen since the last call to
/// standard output, with the terminal's cursor at row `row`, column `column`
/// (from 1). The first call clears the terminal.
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
