// The choice of one quip pair from the quip file.
#pragma once

#include "textfile/line_file.h"

#include <cstddef>
#include <cstdint>

/// One quip: the setup line and the punch line, without line ends.
struct QuipPair {
    LineText setup;
    LineText punch;
};

/// The quips a run draws from: the pairs of lines 1 to 100 of the quip file.
inline constexpr std::size_t quipFileQuips = 50;
inline constexpr std::size_t quipFileLines = 2 * quipFileQuips;

/// The range of a run's one draw: d is 0 to 98, spread evenly, so that
/// n + 1 never passes the file's last line.
inline constexpr std::uint16_t quipDrawRange = quipFileLines - 1;

/// The odd line number n (1-99) of the setup line for a draw d of 0-98.
std::uint8_t setupLineNumber(std::uint16_t draw);

/// Picks a pair at random from `quipFile` (closed, bound to the quip file):
/// proves the file opens, draws n from the time of day, opens the file again
/// and reads lines n and n + 1. Each file operation is tested at once; a
/// failure ends the run. Leaves `quipFile` open for reading.
QuipPair selectQuipPair(LineFile& quipFile);

/// The pair at setup line `n` (odd, 1-99) of `quipFile`, opened afresh.
QuipPair readQuipPair(LineFile& quipFile, std::uint8_t n);
