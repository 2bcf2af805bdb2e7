// The builder is consteval, so what it gets wrong shows when this file is
// compiled; the test below only makes the result visible in the test run.
#include "screen/image_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

template <std::size_t N> using Bytes = std::array<std::uint8_t, N>;

constexpr auto example1 = crunch(foreground(14), background(4), text("HI"), blankRun(3), text("!"));
static_assert(example1 == Bytes<7>{0x0E, 0x14, 0x48, 0x49, 0x19, 0x02, 0x21});

constexpr auto example2 =
    crunch(foreground(7), text("X"), nextLine(), charRun(0xCD, 5), blink(), text("Y"));
static_assert(example2 == Bytes<8>{0x07, 0x58, 0x18, 0x1A, 0x04, 0xCD, 0x1B, 0x59});

constexpr auto example3 = crunch(foreground(15), text("ABD"), nextLine(), text("E"));
static_assert(example3 == Bytes<6>{0x0F, 0x41, 0x42, 0x44, 0x18, 0x45});

constexpr auto example4 = crunch(blankRun(256));
static_assert(example4 == Bytes<2>{0x19, 0xFF});

// The ends of each range, glyphs above 0x7F in text, and the rest.
constexpr auto ranges = crunch(foreground(0), background(0), background(7), character(0x20),
                               character(0xFF), text("\xBA\xC4~"), charRun(0x00, 1),
                               charRun(0xFF, 256), nextLines<3>(), rawBytes({0x1C, 0x1F}));
static_assert(ranges == Bytes<19>{0x00, 0x10, 0x17, 0x20, 0xFF, 0xBA, 0xC4, 0x7E, 0x1A, 0x00, 0x00,
                                  0x1A, 0xFF, 0xFF, 0x18, 0x18, 0x18, 0x1C, 0x1F});

static_assert(crunch().empty());
static_assert(crunchedLength(ranges) == 19);

TEST(ImageBuilder, LaysPiecesOutAsTheirCodes) {
    EXPECT_EQ(example1, (Bytes<7>{0x0E, 0x14, 0x48, 0x49, 0x19, 0x02, 0x21}));
    EXPECT_EQ(example2, (Bytes<8>{0x07, 0x58, 0x18, 0x1A, 0x04, 0xCD, 0x1B, 0x59}));
    EXPECT_EQ(ranges.size(), 19u);
}

} // namespace
