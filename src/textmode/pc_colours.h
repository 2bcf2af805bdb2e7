// The PC's text colours beside an ANSI terminal's.
#pragma once

#include <array>
#include <cstdint>

/// PC colour numbers run blue-green-red from bit 0; an ANSI terminal's run
/// red-green-blue. Index: PC colour 0-7; value: the ANSI colour number.
inline constexpr auto ansiColourOfPc = std::to_array<std::uint8_t>({0, 4, 2, 6, 1, 5, 3, 7});
static_assert(ansiColourOfPc.size() == 8, "one entry for each of the eight PC colours");

/// The 16 colours of the PC's VGA text screen, as 0xRRGGBB. Index: PC colour
/// 0-15. Brown (6) is the VGA's own, not dark yellow.
inline constexpr auto vgaColourOfPc = std::to_array<std::uint32_t>({
    0x000000,
    0x0000AA,
    0x00AA00,
    0x00AAAA,
    0xAA0000,
    0xAA00AA,
    0xAA5500,
    0xAAAAAA,
    0x555555,
    0x5555FF,
    0x55FF55,
    0x55FFFF,
    0xFF5555,
    0xFF55FF,
    0xFFFF55,
    0xFFFFFF,
});
static_assert(vgaColourOfPc.size() == 16, "one entry for each of the sixteen PC colours");
