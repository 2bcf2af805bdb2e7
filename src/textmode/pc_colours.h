// The PC's text colours beside an ANSI terminal's.
#pragma once

#include <array>
#include <cstdint>

/// PC colour numbers run blue-green-red from bit 0; an ANSI terminal's run
/// red-green-blue. Index: PC colour 0-7; value: the ANSI colour number.
inline constexpr auto ansiColourOfPc = std::to_array<std::uint8_t>({0, 4, 2, 6, 1, 5, 3, 7});
static_assert(ansiColourOfPc.size() == 8, "one entry for each of the eight PC colours");
