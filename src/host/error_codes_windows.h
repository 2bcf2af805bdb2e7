// How the Windows layer turns the system's error numbers into the codes of
// the error report. Exposed for its tests.
#pragma once

#include <cstdint>

/// What a failed call was doing: a number the table does not know gives the
/// report's code for that kind of failure.
enum class WindowsIo : std::uint8_t { reading, writing, other };

/// The report code for the Windows error number `error` (as GetLastError
/// gives it). Numbers up to 255 that the table does not name pass through
/// unchanged: they are the very numbers of the report (2 file not found, 5
/// access denied, 32 sharing violation ...). Larger ones give 161 for a
/// read, 160 for a write and 162 otherwise. 0, which no failure should give,
/// is 162: a failure must never read as success.
std::uint8_t reportCodeForWindowsError(std::uint32_t error, WindowsIo io);
