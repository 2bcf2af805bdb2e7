// The program's single pending error code.
#pragma once

#include <cstdint>

/// The code of the first file operation that failed, 0 while nothing has
/// failed. Codes are the ones the error report shows (2 file not found ...
/// 162 general failure).
std::uint8_t pendingIoCode();

/// Leaves `code` pending unless a code is pending already, so that the first
/// failure is the one reported. A `code` of 0 changes nothing.
void failIo(std::uint8_t code);

/// Forgets the pending code. Only tests call this: the program itself never
/// recovers from a failure.
void clearPendingIoCode();
