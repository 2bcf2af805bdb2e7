/*
 * Checks the splitting of display codes from text, and the test for malformed colour codes,
 * against tables of short inputs. Each row makes one call, so only the token at the start of its
 * text is checked, whatever follows it.
 */
#include "companions/display_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The view borrows from `text`: the string made from a case's literal lives until the end of the
// full expression, long enough for the call that reads it, and no result keeps the view.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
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

// Only the first four bytes count: "x@0G@" fails for not starting with "@", "@0G" for being too
// short, and "@CLS@" because its fourth byte is "S".
TEST(DisplayTokens, MalformedColourCodes) {
    const std::pair<const char*, bool> cases[] = {
        {"@0G@", true},   {"@XY@", true},  {"@:)@", true},  {"@0C@", false}, {"@0c@", false},
        {"@CLS@", false}, {"@ 1@", false}, {"@@@@", false}, {"@0G", false},  {"x@0G@", false},
    };
    for (const auto& [text, malformed] : cases) {
        EXPECT_EQ(startsMalformedColourCode(bytesOf(text)), malformed) << text;
    }
}

} // namespace
