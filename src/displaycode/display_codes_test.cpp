#include "displaycode/display_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What a board may run, read from the left: the first such code and where.
TEST(BoardCodes, NamedAndPipeCodesButNoDisplayCodeNorAddress) {
    struct Case {
        const char* line;
        std::size_t at;
        std::size_t length; // 0: none
    };
    const Case cases[] = {
        {"hi @USER@, welcome", 3, 6},
        {"@INCLUDE:C:\\PCB\\NEWS.TXT@", 0, 25},
        {"@X@", 0, 3},                // a name of one letter
        {"@cls@ is not @CLS@", 0, 5}, // only the upper case is the bulletin's
        {"@CLS@@PAUSE@@0C@@9f@", 20, 0},
        {"@0C@USER@", 9, 0}, // the colour code's "@" starts nothing
        {"@USER@0C@", 0, 6}, // read from the left, the name comes first
        {"@ME@", 4, 0},      // two bytes: a malformed colour code
        {"@1ST@", 5, 0},     // a name begins with a letter
        {"@A B@", 5, 0},     // and holds no blank
        {"write to a@b.c or c@d.e", 23, 0},
        {"@@USER@", 1, 6},
        {"@USER", 5, 0},
        {"|00|31", 0, 3},
        {"a |CL b", 2, 3},
        {"|PA", 0, 3},
        {"|32 |cl |C |3", 13, 0}, // past 31, lower case, cut short
        {"x||15", 2, 3},
    };
    for (const Case& c : cases) {
        BoardCode code = firstBoardCode(bytesOf(c.line));
        EXPECT_EQ(code.length, c.length) << c.line;
        EXPECT_EQ(code.at, c.at) << c.line;
    }
}

TEST(DisplayTokens, ColumnsAreThoseOfTheTextAlone) {
    EXPECT_EQ(shownColumns(bytesOf("")), 0u);
    EXPECT_EQ(shownColumns(bytesOf("@0C@red@07@ @CLS@and@PAUSE@")), 7u);
    EXPECT_EQ(shownColumns(bytesOf("@0G@ a@b")), 8u);
}

struct TokenCase {
    const char* text;
    DisplayPiece piece;
    std::size_t length;
    TextAttribute attribute;
};

TEST(DisplayTokens, CodesAndTheTextBetweenThem) {
    const TokenCase cases[] = {
        {"@CLS@@07@", DisplayPiece::clearScreen, 5, 0},
        {"@PAUSE@x", DisplayPiece::pause, 7, 0},
        {"@0B@text", DisplayPiece::colour, 4, 0x0B},
        {"@9f@", DisplayPiece::colour, 4, 0x9F}, // lower-case digits, blink
        {"text@0C@", DisplayPiece::text, 4, 0},
        {"@0G@x", DisplayPiece::text, 5, 0},      // no hex digit: all text
        {"a@b.c @1F@", DisplayPiece::text, 6, 0}, // an "@" that starts no code
        {"@@0C@", DisplayPiece::text, 1, 0},      // the second "@" starts one
        {"@0C", DisplayPiece::text, 3, 0},        // cut short at the end
        {"@cls@", DisplayPiece::text, 5, 0},      // codes are upper case
        {"@PAUSE", DisplayPiece::text, 6, 0},
    };
    for (const TokenCase& c : cases) {
        DisplayToken token = nextDisplayToken(bytesOf(c.text));
        EXPECT_EQ(token.piece, c.piece) << c.text;
        EXPECT_EQ(token.length, c.length) << c.text;
        EXPECT_EQ(token.attribute, c.attribute) << c.text;
    }
}

TEST(DisplayTokens, MalformedColourCodes) {
    const std::pair<const char*, bool> cases[] = {
        {"@0G@", true},   {"@XY@", true},  {"@:)@", true},  {"@0C@", false}, {"@0c@", false},
        {"@CLS@", false}, {"@ 1@", false}, {"@@@@", false}, {"@0G", false},  {"x@0G@", false},
    };
    for (const auto& [text, malformed] : cases) {
        EXPECT_EQ(startsMalformedColourCode(bytesOf(text)), malformed) << text;
    }
}

// Read from the left as a board reads the line: the closing "@" of one
// code and the opening "@" of the next hold no code between them.
TEST(DisplayTokens, TheFirstMalformedColourCodeOfALine) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"red @0G@ alert", 4},  {"@0C@XY@07@", 10},     {"@0C@Why?@07@", 12},
        {"@CLS@XY@PAUSE@", 14}, {"@0C@XY@0G@", 6},      {"@XY@07@", 0},
        {"@0C@@0G@", 4},        {"no code at all", 14}, {"", 0},
    };
    for (const auto& [text, at] : cases) {
        EXPECT_EQ(firstMalformedColourCode(bytesOf(text)), at) << text;
    }
}

} // namespace
