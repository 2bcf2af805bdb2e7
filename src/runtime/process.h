// The end of a run: standard output for the report, and the process exit.
// Each platform has its own process_<platform>.cpp here, chosen by CMake.
#pragma once

#include <cstddef>
#include <cstdint>

/// Readies the process before anything else runs: standard input, output and
/// error open (on the null device where they were closed, so that no file the
/// run opens takes their place), and a file-size limit that makes a write fail
/// instead of killing the run.
void startProcess();

/// Writes all `size` bytes to standard output. A failure is ignored: there
/// is nowhere left to report it.
void writeStandardOutput(const std::uint8_t* bytes, std::size_t size);

/// Writes all `size` bytes to standard error, as writeStandardOutput does.
void writeStandardError(const std::uint8_t* bytes, std::size_t size);

/// Ends the process with exit status `status`.
[[noreturn]] void endProcess(std::uint8_t status);
