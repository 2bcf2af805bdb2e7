#include "textmode/code_page_437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every glyph of the code page in order, as a terminal should show them.
const std::string allGlyphs = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
                              " !\"#$%&'()*+,-./0123456789:;<=>?"
                              "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
                              "`abcdefghijklmnopqrstuvwxyz{|}~⌂"
                              "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
                              "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                              "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                              "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

TEST(CodePage437, EveryByteHasItsGlyphInUtf8) {
    std::string glyphs;
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint8_t out[maxGlyphBytes];
        std::uint8_t* end = putGlyph(out, static_cast<std::uint8_t>(byte));
        glyphs.append(reinterpret_cast<char*>(out), static_cast<std::size_t>(end - out));
    }
    EXPECT_EQ(glyphs, allGlyphs);
}

TEST(CodePage437, EveryGlyphGivesItsByteBack) {
    for (unsigned byte = 1; byte < 256; ++byte) {
        EXPECT_EQ(byteOfGlyph(codePage437[byte]), static_cast<int>(byte)) << byte;
    }
    // Two bytes show a blank: the blank is 0x20.
    EXPECT_EQ(byteOfGlyph(U' '), 0x20);
    EXPECT_EQ(byteOfGlyph(U'\u20AC'), -1); // the euro sign is no glyph of it
    EXPECT_EQ(byteOfGlyph(U'\0'), -1);
}

} // namespace
