// The host's standard output and process exit, as the error path needs them.
#pragma once

#include <cstddef>
#include <cstdint>

/// Writes all `size` bytes to standard output, retrying interrupted writes.
/// A failure is ignored: there is nowhere left to report it.
void writeStandardOutput(const std::uint8_t* bytes, std::size_t size);

/// Ends the process with exit status `status`.
[[noreturn]] void endProcess(std::uint8_t status);
