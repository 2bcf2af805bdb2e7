// The conversion of a line to code page 437, as the manual page tells it:
// each input encoding, the rules for what code page 437 lacks, and the faults
// that make a line unusable. The bytes expected are code page 437's, written
// out by hand.
#include "unicode/code_page_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The span views the string's own storage and copies nothing, so the string must outlive it; a
// temporary bound to `text` would leave it dangling once the full expression ends. The length
// comes from size(), so a NUL inside the line counts as one of its bytes.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One row of a table, filled by position: the order of the members is the order of the values in
// each row. Four values expect a clean conversion, because the last two members then keep their
// defaults.
struct Case {
    const char* name;
    TextEncoding encoding;
    std::string line;
    // Trailing blanks are gone from this even when a fault ends the line: "hi " before U+263A is
    // expected as "hi".
    std::string bytes; ///< what was converted (up to the fault)
    LineFault fault = LineFault::none;
    // Zero is also what a NUL at fault reports, so in that row only `fault` tells it from a clean
    // line.
    char32_t character = 0;
};

// The checks are EXPECT, not ASSERT, so a failing row does not stop the ones after it, and the
// name streamed into each check tells which row failed.
void expectConverted(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // No Tabs argument is given, so every row runs with the default, Tabs::expand.
        ConvertedLine converted = convertLine(bytesOf(c.line), c.encoding);
        EXPECT_EQ(converted.bytes, c.bytes) << c.name;
        EXPECT_EQ(converted.fault, c.fault) << c.name;
        // Both sides are made plain integers, so that a mismatch is reported as numbers.
        EXPECT_EQ(static_cast<std::uint32_t>(converted.character),
                  static_cast<std::uint32_t>(c.character))
            << c.name;
    }
}

constexpr TextEncoding utf8 = TextEncoding::utf8;
constexpr TextEncoding cp437 = TextEncoding::codePage437;
constexpr TextEncoding latin1 = TextEncoding::latin1;

TEST(CodePageConversionTest, CharactersCodePage437HasBecomeTheirBytes) {
    // A \x escape takes in every hex digit that follows it, so a literal is split where the next
    // character is one: "\xa3" "5" is two bytes, while "\xa35" would be a single escape too large
    // for a char. "a\xa4o" needs no split, since o is no hex digit.
    expectConverted({
        {"plain ASCII", utf8, "Hello, caller!", "Hello, caller!"},
        {"e with an acute accent", utf8, "caf\u00e9", "caf\x82"},
        {"n with a tilde", utf8, "a\u00f1o", "a\xa4o"},
        {"one half", utf8, "\u00bd", "\xab"},
        {"the light shade", utf8, "\u2591", "\xb0"},
        {"pi", utf8, "\u03c0", "\xe3"},
        {"e and a combining acute", utf8, "cafe\u0301", "caf\x82"},
        {"A and a combining ring", utf8, "A\u030a", "\x8f"},
        {"Latin-1 e acute", latin1, "caf\xe9", "caf\x82"},
        {"Latin-1 pound sign", latin1,
         "\xa3"
         "5",
         "\x9c"
         "5"},
        {"code page 437 as it is", cp437, "caf\x82 \xb0\xdb", "caf\x82 \xb0\xdb"},
    });
}

// A combining mark joins its letter only when the result has a byte. A second mark costs the
// letter the first as well: U+00E9 alone gives 0x82, but with U+0308 after it a bare "e". One
// character may also become several bytes, as U+2030 becomes the four of "o/oo".
TEST(CodePageConversionTest, WhatCodePage437LacksIsTransliterated) {
    expectConverted({
        {"typographic quotes", utf8, "\u201cIt\u2019s\u201d", "\"It's\""},
        {"low and reversed quotes", utf8, "\u201ea\u201f\u201ab\u201b", "\"a\"'b'"},
        {"primes", utf8, "5\u2032 6\u2033 \u2035\u2036", "5' 6\" '\""},
        {"angle quotes", utf8, "\u2039a\u203a", "'a'"},
        {"acute accent and modifier apostrophe", utf8, "\u00b4a\u02bc", "'a'"},
        {"dashes and the minus", utf8, "a\u2010b\u2011c\u2012d\u2013e\u2014f\u2015g\u2212h",
         "a-b-c-d-e-f-g-h"},
        {"the ellipsis", utf8, "Wait\u2026", "Wait..."},
        {"Unicode spaces", utf8, "a\u1680b\u2000c\u200ad\u202fe\u205ff\u3000g", "a b c d e f g"},
        {"dropped characters", utf8, "a\u00adb\u200bc\u200cd\u200de\u2060f\ufeffg", "abcdefg"},
        {"a letter code page 437 lacks", utf8, "\u0161\u0151\u0107\u0106", "socC"},
        {"letters beyond U+1E00", utf8, "\u1e9b\u1ea0\u1ef9", "sAy"},
        {"letters whose mark is part of them", utf8,
         "\u00d0\u00f0\u0110\u0111\u0126\u0127\u0131\u013f\u0140\u0141\u0142\u00d8\u00f8"
         "\u0166\u0167\u017f",
         "DdDdHhiLlLlOoTts"},
        {"thorn and ligatures", utf8, "\u00de\u00fe \u0152\u0153 \u0132\u0133", "Thth OEoe IJij"},
        {"a letter code page 437 lacks, with a combining mark", utf8, "s\u030c", "s"},
        {"two marks after a letter", utf8, "u\u0308\u0301", "u"},
        {"a letter with marks of its own and one more", utf8, "\u00e9\u0308", "e"},
        {"a mark after a digit", utf8, "1\u0303", "1"},
        {"a mark with nothing before it", utf8, "\u0301a", "a"},
        {"Latin-1 letters code page 437 lacks", latin1, "\xd8\xde\xc3", "OThA"},
        {"symbols with a plain fallback", utf8, "5\u20ac \u00a9 \u00ae 2\u00d73 \u00be \u2030",
         "5EUR (c) (R) 2x3 3/4 o/oo"},
        {"Greek letters and the bullet code page 437 draws", utf8, "\u03b2\u03bc\u2022",
         "\xe1\xe6\xf9"},
        {"compatibility decompositions", utf8, "\ufb01ne \u00b9 \uff21", "fine 1 A"},
    });
}

// 0xFF is the telnet protocol's escape byte: never written, as a no-break
// space of any encoding and as a byte of code page 437 input.
TEST(CodePageConversionTest, BlanksAndTabsAsABoardShowsThem) {
    // Blanks are counted from the bytes already written: "ab" is 2 long, so its TAB adds 6; after
    // 8 bytes a TAB adds a full 8, never none; the ellipsis has become 3 bytes, so 5 follow.
    expectConverted({
        {"a no-break space", utf8, "a\u00a0b", "a b"},
        {"Latin-1 no-break space", latin1,
         "a\xa0"
         "b",
         "a b"},
        {"code page 437 0xFF", cp437,
         "a\xff"
         "b",
         "a b"},
        {"only no-break spaces", utf8, "\u00a0\u00a0\u202f", ""},
        {"only code page 437 0xFF", cp437, "\xff\xff", ""},
        {"trailing blanks", utf8, "ab  \t ", "ab"},
        {"a TAB to the next multiple of 8", utf8, "ab\tc", "ab      c"},
        {"a TAB at a multiple of 8", utf8, "12345678\tx", "12345678        x"},
        {"a TAB counts converted bytes", utf8, "\u2026\tx", "...     x"},
        {"a TAB in code page 437", cp437, "\tx", "        x"},
    });
}

TEST(CodePageConversionTest, WhatMakesALineUnusable) {
    // The NUL row gives its length, as a string built from the bare literal would end at the NUL.
    // Bytes that are not UTF-8 are reported by the first byte of the bad sequence, not by a
    // decoded value: 0xC0 0xAF would decode to 0x2F in two bytes where one is enough, and 0xF4
    // 0x90 0x80 0x80 to 0x110000, one past the last code point.
    expectConverted({
        {"an escape", utf8, "ab\x1b[2J", "ab", LineFault::controlCharacter, 0x1b},
        {"a NUL", utf8, std::string("a\0b", 3), "a", LineFault::controlCharacter, 0},
        {"a DEL", utf8, "a\x7f", "a", LineFault::controlCharacter, 0x7f},
        {"a C1 control", utf8, "a\u0085", "a", LineFault::controlCharacter, 0x85},
        {"a Latin-1 C1 control", latin1, "a\x85", "a", LineFault::controlCharacter, 0x85},
        {"a code page 437 bell", cp437, "a\x07", "a", LineFault::controlCharacter, 0x07},
        {"a code page 437 DEL", cp437, "a\x7f", "a", LineFault::controlCharacter, 0x7f},
        {"a smiling face", utf8, "hi \u263a", "hi", LineFault::controlGlyph, 0x263a},
        {"the house", utf8, "\u2302", "", LineFault::controlGlyph, 0x2302},
        {"the section sign", utf8, "\u00a7", "", LineFault::controlGlyph, 0x00a7},
        {"a snowman", utf8, "5\u2603", "5", LineFault::unmappable, 0x2603},
        {"an emoji", utf8, "\U0001F600", "", LineFault::unmappable, 0x1f600},
        {"a CJK character", utf8, "\u4e2d", "", LineFault::unmappable, 0x4e2d},
        {"the Latin-1 currency sign", latin1, "\xa4", "", LineFault::unmappable, 0xa4},
        {"a byte of no UTF-8", utf8, "a\xff", "a", LineFault::notUtf8, 0xff},
        {"an overlong form", utf8, "\xc0\xaf", "", LineFault::notUtf8, 0xc0},
        {"a surrogate", utf8, "\xed\xa0\x80", "", LineFault::notUtf8, 0xed},
        {"past U+10FFFF", utf8, "\xf4\x90\x80\x80", "", LineFault::notUtf8, 0xf4},
        {"a sequence cut short", utf8, "a\xe2\x80", "a", LineFault::notUtf8, 0xe2},
    });
}

} // namespace
