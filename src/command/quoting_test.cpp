// What every system's quoting shows alike: pieces of text.
#include "command/quoting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct QuoteCase {
    std::string name;
    std::string shown;
};

TEST(Quoting, PiecesOfAFileAreGlyphsInQuotesWithTheControlsEscaped) {
    const QuoteCase cases[] = {
        {"the cut part", "'the cut part'"},
        {"word", "'word'"},
        {"", "''"},
        {"\xC3\xA9", "'├⌐'"},
        {"\xB0\xB1\xB2\xDB", "'░▒▓█'"},
        {"\x1b[5m\a", "$'\\033''[5m'$'\\a'"},
        {"a\tb", "'a'$'\\t''b'"},
        {std::string("a\0b", 3), "'a'$'\\000''b'"},
        {"\x7f", "$'\\177'"},
        {"\x9b", "'¢'"},
        {"it's", "'it'\\''s'"},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(quotedText(bytesOf(c.name)), c.shown) << c.name;
    }
}

// A quip's UTF-8 text in a finding is a piece of a text: in quotes, what
// turns the order of the text after it escaped.
TEST(Quoting, UnicodeTextIsQuotedWithTheControlsEscaped) {
    const QuoteCase cases[] = {
        {"caf\xC3\xA9", "'caf\xC3\xA9'"},
        {"\xE2\x80\xAE"
         "abc",
         "$'\\342\\200\\256''abc'"},
        {"a\xC2\x9B", "'a'$'\\302\\233'"},
        {"it's", "'it'\\''s'"},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(quotedUtf8Text(c.name), c.shown) << c.name;
    }
}

} // namespace
