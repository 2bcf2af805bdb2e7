// The splash screen: the banner across the top four rows, a second's pause
// and the status line, the first thing every run shows.
#pragma once

#include "runtime/byte_string.h"
#include "runtime/version.h"

#include <array>
#include <cstddef>
#include <cstdint>

/// The banner's texts, in code page 437: the program's title and version
/// (columns 4-14 of row 2), the credit text (columns 18-77 of row 2) and the
/// support line (columns 25-56 of row 3).
inline constexpr std::size_t splashTitleLength = 11;
inline constexpr std::size_t splashCreditLength = 60;
inline constexpr std::size_t splashSupportLength = 32;

/// The title "QUIPZ " and the version, blank-padded to the banner's room.
template <std::size_t N>
consteval std::array<std::uint8_t, splashTitleLength> bannerTitle(const char (&text)[N]) {
    static_assert(N - 1 <= splashTitleLength, "the banner has room for 11 bytes of title");
    std::array<std::uint8_t, splashTitleLength> title{};
    for (std::size_t i = 0; i < splashTitleLength; ++i) {
        title[i] = static_cast<std::uint8_t>(i + 1 < N ? text[i] : ' ');
    }
    return title;
}
inline constexpr auto splashTitle = bannerTitle("QUIPZ " QUIPZ_VERSION);
inline constexpr auto splashCredit =
    cp437("One fresh quip a day for the callers of your bulletin board!");
inline constexpr auto splashSupport = cp437("Free for every sysop to pass on.");
static_assert(splashCredit.size() == splashCreditLength);
static_assert(splashSupport.size() == splashSupportLength);

/// The banner as a crunched image: four framed rows, bright white on blue,
/// then next-line codes over rows 5-25, which keep what the clearing left.
inline constexpr std::size_t splashImageLength = 161;
extern const std::array<std::uint8_t, splashImageLength> splashImage;

/// The status line, written from column 1 of row 8.
inline constexpr auto splashStatusText = cp437("Creating Today's QUIPZ");

/// Clears the screen, draws the banner into screen memory at the top-left
/// cell, waits one second, and writes the status line in yellow on row 8,
/// leaving the cursor at row 9, column 1. Every line end is followed by the
/// run's error test.
void showSplash();
