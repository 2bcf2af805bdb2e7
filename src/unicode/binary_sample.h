// Telling a binary file from a text file by its first bytes, as every
// companion does before it reads a file as lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

/// Room for the sample a binary file is told by.
inline constexpr std::size_t binarySampleSize = 8192;

/// Whether the first bytes of a file mark it as binary, not text: NUL bytes,
/// four or more and at least one in 512. A stray NUL in a text file is a
/// finding of its own, not a reason to refuse the file.
bool looksBinary(std::span<const std::uint8_t> sample);
