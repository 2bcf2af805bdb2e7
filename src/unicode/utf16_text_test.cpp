/*
 * Checks the UTF-16 decoder and the two tests that recognise such text by its first bytes. Each
 * decoding case goes through decoded, which repeats it for every piece size and so exercises the
 * state kept between calls.
 */
#include "unicode/utf16_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The UTF-8 of `bytes` given whole, and given in pieces of every size: a
// piece may end inside a unit or between the halves of a pair.
std::string decoded(const std::string& bytes) {
    std::string whole;
    // Running to size + 1 gives even an empty text one round, in which finish alone is called.
    for (std::size_t piece = 1; piece <= bytes.size() + 1; ++piece) {
        // A new decoder for each size, since the byte order and the started state outlast finish.
        Utf16Decoder decoder;
        std::vector<std::uint8_t> out;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            std::string part = bytes.substr(at, piece);
            decoder.feed({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()}, out);
        }
        decoder.finish(out);
        std::string text(out.begin(), out.end());
        // Pieces of one byte set the result that the other sizes are held to; the caller then
        // compares it with the expected text.
        if (piece == 1) {
            whole = text;
        }
        EXPECT_EQ(text, whole) << "in pieces of " << piece;
    }
    return whole;
}

TEST(Utf16Text, ByTheByteOrderMark) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf8;
    };
    // Lengths are given because a NUL would end a string built from a bare literal, and literals
    // are split where a following letter such as "a" would be read as part of the hex escape.
    const Case cases[] = {
        {"LittleEndian",
         std::string("\xFF\xFE"
                     "K\0\xF6\0"
                     "l\0n\0",
                     10),
         "K\xC3\xB6ln"},
        {"BigEndian", std::string("\xFE\xFF\0K\0\xF6\0l\0n", 10), "K\xC3\xB6ln"},
        {"WithoutAMarkLittleEndian", std::string("a\0\r\0\n\0", 6), "a\r\n"},
        {"APair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
        {"ALoneHighSurrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "a\0",
                     6),
         "\xEF\xBF\xBD"
         "a"},
        {"ALoneLowSurrogate",
         std::string("\xFF\xFE\x00\xDE"
                     "a\0",
                     6),
         "\xEF\xBF\xBD"
         "a"},
        {"AHighSurrogateAtTheEnd", std::string("\xFF\xFE\x3D\xD8", 4), "\xEF\xBF\xBD"},
        {"AnOddByteAtTheEnd",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "a\xEF\xBF\xBD"},
        {"AMarkInsideIsKept", std::string("\xFF\xFE\xFF\xFE", 4), "\xEF\xBB\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decoded(c.bytes), c.utf8) << c.name;
    }
}

TEST(Utf16Text, IsToldByItsMark) {
    auto starts = [](const std::string& head) {
        return startsAsUtf16({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()});
    };
    EXPECT_TRUE(starts("\xFF\xFE"));
    EXPECT_TRUE(starts(std::string("\xFE\xFF\0r", 4)));
    // Code page 437's no-break space and square, then text.
    EXPECT_FALSE(starts("\xFF\xFE quips\r\n"));
    // One byte is too short for a mark, and the size is tested before the second byte is read.
    EXPECT_FALSE(starts("\xFF"));
    EXPECT_FALSE(starts("\xEF\xBB\xBF"));
    EXPECT_FALSE(starts("plain"));
}

// Without its mark, only as Windows writes it: a NUL after every byte.
TEST(Utf16Text, WithoutItsMarkIsToldByItsNuls) {
    auto reads = [](const std::string& head) {
        return readsAsUnmarkedUtf16(
            {reinterpret_cast<const std::uint8_t*>(head.data()), head.size()});
    };
    EXPECT_TRUE(reads(std::string("G\0r\0\xFC\0\xDF\0e\0\r\0\n\0", 14)));
    EXPECT_FALSE(reads(std::string("G\0r\0", 4)));                 // too short to tell
    // All five units have their NUL first, so none counts: 0 * 4 is below 5 * 3.
    EXPECT_FALSE(reads(std::string("\0G\0r\0\xFC\0\xDF\0e", 10))); // big-endian
    // The last two bytes form a zero unit, which rejects the sample whatever the share.
    EXPECT_FALSE(reads(std::string("\x7F"
                                   "ELF\x02\x01\x01\0\0\0",
                                   10)));
    // Three of the four units would be enough for the share (12 >= 12), so it is the mark alone
    // that turns this down.
    EXPECT_FALSE(reads(std::string("\xFF\xFEG\0r\0u\0", 8))); // marked
    EXPECT_FALSE(reads("plain text here"));
}

} // namespace
