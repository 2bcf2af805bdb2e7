// The end of a run: standard output for the report, and the process exit.
// Each platform has its own process_<platform>.cpp here, chosen by CMake.
#pragma once

#include <cstddef>
#include <cstdint>

/// Writes all `size` bytes to standard output. A failure is ignored: there
/// is nowhere left to report it.
void writeStandardOutput(const std::uint8_t* bytes, std::size_t size);

/// Ends the process with exit status `status`.
[[noreturn]] void endProcess(std::uint8_t status);
