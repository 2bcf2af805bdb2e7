// The program's single pending error code.
#pragma once

#include <cstdint>

/// The code of the first file operation that failed, 0 while nothing has
/// failed. Codes are those of report_codes.h, as the error report shows them.
std::uint8_t pendingIoCode();

/// Leaves `code` pending unless a code is pending already, so that the first
/// failure is the one reported. A `code` of 0 changes nothing.
void failIo(std::uint8_t code);

/// Notes a Ctrl-C (the operator's break). Safe to call from a signal
/// handler or from another thread: it only sets a flag.
void noteInterrupt();

/// Tells whether a Ctrl-C was noted and not yet taken.
bool interruptPending();

/// Tells whether a Ctrl-C was noted, and forgets it.
bool takeInterrupt();

/// Forgets the pending code. Only tests call this: the program itself never
/// recovers from a failure.
void clearPendingIoCode();
