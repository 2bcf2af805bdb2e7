#include "runtime/ascii_case.h"

#include <gtest/gtest.h>

namespace {

struct NamePair {
    const char* a;
    const char* b;
    bool same;
};

// The neighbours of the letters in ASCII ('@', '[', '`', '{') and bytes of
// letters in code pages (é as 0x82 and as 0xE9, É as 0x90 and as 0xC9) are
// no case pairs.
constexpr NamePair pairs[] = {
    {"QUIPZ.TXT", "quipz.txt", true},
    {"QUIPZ.TXT", "Quipz.Txt", true},
    {"QUIPZ.TXT", "QUIPZ.TXT", true},
    {"", "", true},
    {"QUIPZ.TXT", "QUIPZ.TX", false},
    {"QUIPZ.TX", "QUIPZ.TXT", false},
    {"@", "`", false},
    {"[", "{", false},
    {"Z", "z", true},
    {"A", "a", true},
    {"\x82", "\x90", false},
    {"\xE9", "\xC9", false},
    {"\xE9", "\xE9", true},
};

TEST(AsciiCase, OnlyTheTwentySixLettersPair) {
    for (const NamePair& pair : pairs) {
        EXPECT_EQ(sameIgnoringCase(pair.a, pair.b), pair.same) << pair.a << " / " << pair.b;
        EXPECT_EQ(sameIgnoringCase(pair.b, pair.a), pair.same) << pair.b << " / " << pair.a;
    }
}

} // namespace
