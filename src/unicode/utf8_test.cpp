// The one rule of what is UTF-8, a character at a time and over a stream
// given in pieces: the forms the standard allows, and those it does not.
#include "unicode/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Utf8Test, DecodesUtf8OrTellsItIsNone) {
    struct Decoding {
        std::string bytes;
        std::size_t length;
        char32_t codePoint;
    };
    const Decoding cases[] = {
        {"A", 1, 'A'},
        {"\xc2\x80", 2, 0x80},
        {"\xdf\xbf", 2, 0x7ff},
        {"\xe0\xa0\x80", 3, 0x800},
        {"\xef\xbf\xbf", 3, 0xffff},
        {"\xf0\x90\x80\x80", 4, 0x10000},
        {"\xf4\x8f\xbf\xbf", 4, 0x10ffff},
        {"\xe2\x80\x99 and more", 3, 0x2019},
        {"\xc1\xbf", 0, 0},         // overlong
        {"\xe0\x9f\xbf", 0, 0},     // overlong
        {"\xed\xbf\xbf", 0, 0},     // surrogate
        {"\xf4\x90\x80\x80", 0, 0}, // past U+10FFFF
        {"\x80", 0, 0},             // a continuation byte alone
        {"\xe2\x80", 0, 0},         // cut short
        {"\xf8\x88\x80\x80\x80", 0, 0},
    };
    for (const Decoding& c : cases) {
        Utf8Character decoded = decodeUtf8(bytesOf(c.bytes));
        EXPECT_EQ(decoded.length, c.length) << testing::PrintToString(c.bytes);
        EXPECT_EQ(static_cast<std::uint32_t>(decoded.codePoint),
                  static_cast<std::uint32_t>(c.codePoint))
            << testing::PrintToString(c.bytes);
    }
}

// Given in pieces cut anywhere, a sequence across two of them included.
TEST(Utf8Test, TheValidatorTakesAStreamInPieces) {
    struct Stream {
        std::string bytes;
        bool valid;
    };
    const Stream cases[] = {
        {"plain ASCII text longer than eight bytes", true},
        {"caf\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d \xf0\x9f\x98\x80", true},
        {"", true},
        {"ends in the middle \xe2\x80", false},
        {"ASCII for a while, then \xff", false},
        {"an overlong \xe0\x80\x80 form", false},
        {"a surrogate \xed\xa0\x80", false},
    };
    for (const Stream& c : cases) {
        for (std::size_t piece = 1; piece <= c.bytes.size() + 1; ++piece) {
            Utf8Validator validator;
            std::span<const std::uint8_t> all = bytesOf(c.bytes);
            for (std::size_t at = 0; at < all.size(); at += piece) {
                validator.feed(all.subspan(at, std::min(piece, all.size() - at)));
            }
            EXPECT_EQ(validator.valid(), c.valid)
                << testing::PrintToString(c.bytes) << " in pieces of " << piece;
        }
    }
}

} // namespace
