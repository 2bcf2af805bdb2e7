// What the Windows signal policy exposes for its tests: Ctrl-Break cannot
// be sent to a program from outside under every console, so the tests call
// the console's event handler as the system would.
#pragma once

#include <windows.h>

/// Ctrl-Break and Ctrl-C note the run's interrupt and give TRUE; closing
/// the console window, logging off and shutting down throw away the new
/// bulletin's file, put the console back and end the run with status 255.
/// The system calls this on a thread of its own.
BOOL WINAPI handleConsoleEvent(DWORD event);
