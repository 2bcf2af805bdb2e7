#include "screen/crunched_image.h"
#include "screen/image_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t screenRows = 25;
constexpr std::size_t screenBytes = screenRows * rowBytes;
// Room on both sides of the screen, so that a write just outside it lands
// somewhere the comparison sees instead of in some other object.
constexpr std::size_t guardBytes = 320;

// Every byte the expander must leave alone holds this; the character is one
// no case draws, and the attribute one no case sets.
constexpr std::uint8_t sentinelCharacter = 0x04;
constexpr std::uint8_t sentinelAttribute = 0x6C;

constexpr std::size_t wholeStream = static_cast<std::size_t>(-1);

// Cells the expansion must draw: `characters` from row, column (both from 1)
// on, at consecutive cells, all in one attribute. Later spans override
// earlier ones where a stream draws a cell twice.
struct Span {
    std::size_t row;
    std::size_t column;
    std::string characters;
    TextAttribute attribute;
};

struct Case {
    const char* name;
    std::vector<std::uint8_t> stream;
    std::uint16_t destination;
    std::size_t length; // wholeStream for the stream's own size
    std::vector<Span> drawn;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

template <std::size_t N> std::vector<std::uint8_t> bytesOf(const std::array<std::uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

std::uint16_t position(std::size_t row, std::size_t column) {
    return static_cast<std::uint16_t>(2 * (screenColumns * (row - 1) + (column - 1)));
}

const std::vector<Case> cases = {
    // The four worked examples, in the bytes they are given in.
    {"Example1ColoursLiteralsAndABlankRun",
     {0x0E, 0x14, 0x48, 0x49, 0x19, 0x02, 0x21},
     0,
     wholeStream,
     {{1, 1, "HI   !", 0x4E}}},
    {"Example2NextLineCharacterRunAndBlink",
     {0x07, 0x58, 0x18, 0x1A, 0x04, 0xCD, 0x1B, 0x59},
     0,
     wholeStream,
     {{1, 1, "X", 0x07}, {2, 1, std::string(5, '\xCD'), 0x07}, {2, 6, "Y", 0x87}}},
    {"Example3LinesStartAtTheDestinationColumn",
     {0x0F, 0x41, 0x42, 0x44, 0x18, 0x45},
     10,
     wholeStream,
     {{1, 6, "ABD", 0x0F}, {2, 6, "E", 0x0F}}},
    {"Example4LongestRunCrossesRows",
     {0x19, 0xFF},
     0,
     wholeStream,
     {{1, 1, std::string(256, ' '), 0x00}}},

    {"LengthZeroReadsAndWritesNothing", bytesOf(crunch(text("A"))), 0, 0, {}},
    {"LiteralsBeforeAnyColourAreBlackOnBlack",
     bytesOf(crunch(text("Ab"))),
     0,
     wholeStream,
     {{1, 1, "Ab", 0x00}}},
    {"EachColourCodeChangesOnlyItsOwnBits",
     bytesOf(crunch(background(3), blink(), foreground(12), text("a"), foreground(2), text("b"),
                    background(6), text("c"), blink(), blink(), text("d"), blink(), text("e"))),
     0,
     wholeStream,
     {{1, 1, "a", 0xBC}, {1, 2, "b", 0xB2}, {1, 3, "cd", 0xE2}, {1, 5, "e", 0x62}}},
    {"RunsOfCountZeroDrawOneCell",
     bytesOf(crunch(foreground(7), charRun('-', 1), blankRun(1), text("!"))),
     0,
     wholeStream,
     {{1, 1, "- !", 0x07}}},
    // The run's character is taken as it is, even a code's value.
    {"RunOfCount255DrawsAnyCharacter256Times",
     bytesOf(crunch(foreground(3), charRun(crunchedCode::nextLine, 256), text("Z"))),
     0,
     wholeStream,
     {{1, 1, std::string(256, '\x18') + "Z", 0x03}}},
    // Length 7 ends right before the "C": each ignored code used one byte.
    {"IgnoredCodesUseOneByteEachAndChangeNothing",
     bytesOf(crunch(foreground(2), text("A"), rawBytes({0x1C, 0x1D, 0x1E, 0x1F}), text("BC"))),
     0,
     7,
     {{1, 1, "AB", 0x02}}},
    {"NextLineAfterALongLineGoesToTheLineStartPlusARow",
     bytesOf(crunch(foreground(9), charRun('=', 100), nextLine(), text("Z"))),
     position(1, 3),
     wholeStream,
     {{1, 3, std::string(100, '='), 0x09}, {2, 3, "Z", 0x09}}},
    {"RowsPassedOverAndTrailingNextLinesDrawNothing",
     bytesOf(crunch(foreground(1), text("A"), nextLines<2>(), text("B"), nextLines<30>())),
     0,
     wholeStream,
     {{1, 1, "A", 0x01}, {3, 1, "B", 0x01}}},
    {"ALengthShorterThanTheStreamEndsItThere",
     bytesOf(crunch(text("ABCD"))),
     0,
     2,
     {{1, 1, "AB", 0x00}}},
    {"BlankRunCutAfterItsCodeDrawsNothing",
     bytesOf(crunch(text("A"), blankRun(5))),
     0,
     2,
     {{1, 1, "A", 0x00}}},
    {"CharacterRunCutAfterItsCodeDrawsNothing",
     bytesOf(crunch(text("A"), charRun('*', 5))),
     0,
     2,
     {{1, 1, "A", 0x00}}},
    {"CharacterRunCutAfterItsCountDrawsNothing",
     bytesOf(crunch(text("A"), charRun('*', 5))),
     0,
     3,
     {{1, 1, "A", 0x00}}},

    // Outside the buffer: cells are skipped, and the expansion goes on.
    {"CellsPastTheBufferAreSkipped",
     bytesOf(crunch(foreground(4), text("AB"))),
     position(25, 80),
     wholeStream,
     {{25, 80, "A", 0x04}}},
    {"ANextLineBringsWritingBackIntoTheBuffer",
     bytesOf(crunch(foreground(5), charRun('x', 256), nextLine(), text("Z"))),
     position(24, 1),
     wholeStream,
     {{24, 1, std::string(160, 'x'), 0x05}, {25, 1, "Z", 0x05}}},
    {"ACellHalfInsideTheBufferIsSkipped",
     bytesOf(crunch(text("A"))),
     static_cast<std::uint16_t>(screenBytes - 1),
     wholeStream,
     {}},
    {"ADestinationFarPastTheBufferDrawsNothing",
     bytesOf(crunch(blankRun(256), text("A"))),
     0xFFFF,
     wholeStream,
     {}},
};

std::vector<std::uint8_t> sentinelMemory() {
    std::vector<std::uint8_t> memory(guardBytes + screenBytes + guardBytes);
    for (std::size_t i = 0; i < memory.size(); ++i) {
        memory[i] = i % 2 == 0 ? sentinelCharacter : sentinelAttribute;
    }
    return memory;
}

std::string describeByte(std::size_t index) {
    char text[80];
    if (index < guardBytes) {
        std::snprintf(text, sizeof text, "guard byte %zu before the screen", guardBytes - index);
    } else if (index >= guardBytes + screenBytes) {
        std::snprintf(text, sizeof text, "guard byte %zu after the screen",
                      index - guardBytes - screenBytes + 1);
    } else {
        const std::size_t at = index - guardBytes;
        std::snprintf(text, sizeof text, "row %zu, column %zu, %s", at / rowBytes + 1,
                      at % rowBytes / 2 + 1, at % 2 == 0 ? "character" : "attribute");
    }
    return text;
}

class ExpandCrunchedImage : public testing::TestWithParam<Case> {};

TEST_P(ExpandCrunchedImage, DrawsExactlyTheAddressedCells) {
    const Case& c = GetParam();
    const std::size_t length = c.length == wholeStream ? c.stream.size() : c.length;
    ASSERT_LE(length, c.stream.size());

    std::vector<std::uint8_t> memory = sentinelMemory();
    std::vector<std::uint8_t> expected = memory;
    for (const Span& span : c.drawn) {
        std::size_t at = guardBytes + position(span.row, span.column);
        ASSERT_LE(at + 2 * span.characters.size(), guardBytes + screenBytes);
        for (const char character : span.characters) {
            expected[at++] = static_cast<std::uint8_t>(character);
            expected[at++] = span.attribute;
        }
    }

    // Only the bytes within the length are handed over, in a block of
    // exactly that size: a read past the length is a heap overflow under
    // AddressSanitizer, and a length of 0 gets no bytes at all.
    std::unique_ptr<std::uint8_t[]> source;
    if (length > 0) {
        source = std::make_unique<std::uint8_t[]>(length);
        std::copy_n(c.stream.begin(), length, source.get());
    }
    expandCrunchedImage(source.get(), c.destination, static_cast<std::uint16_t>(length),
                        VideoBuffer{memory.data() + guardBytes, screenBytes});

    int reported = 0;
    for (std::size_t i = 0; i < memory.size() && reported < 8; ++i) {
        if (memory[i] != expected[i]) {
            ADD_FAILURE() << describeByte(i) << ": expected 0x" << std::hex << int{expected[i]}
                          << ", got 0x" << int{memory[i]};
            ++reported;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpandCrunchedImage, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& param) {
                             return param.param.name;
                         });

// The table's calls each start from a fresh buffer; this one shows that a
// colour set in one call does not reach the next.
TEST(ExpandCrunchedImageCalls, EveryCallStartsBlackOnBlack) {
    std::array<std::uint8_t, screenBytes> screen{};
    screen.fill(sentinelAttribute);
    constexpr auto coloured = crunch(foreground(15), background(2), blink(), text("A"));
    constexpr auto plain = crunch(text("B"));
    const VideoBuffer target{screen.data(), screen.size()};

    expandCrunchedImage(coloured.data(), 0, crunchedLength(coloured), target);
    expandCrunchedImage(plain.data(), 2, crunchedLength(plain), target);

    EXPECT_EQ(screen[0], 'A');
    EXPECT_EQ(screen[1], 0xAF);
    EXPECT_EQ(screen[2], 'B');
    EXPECT_EQ(screen[3], 0x00);
}

} // namespace
