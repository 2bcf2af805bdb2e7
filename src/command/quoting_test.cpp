#include "command/quoting.h"
#include "unicode/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr bool windowsBuild = QUIPZ_WINDOWS_BUILD;

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct QuoteCase {
    std::string name;
    std::string shown;
};

TEST(Quoting, NamesAsAShellReadsThemBack) {
    const QuoteCase cases[] = {
        {"QUIPZ.TXT", "QUIPZ.TXT"},
        {"board/quips-2.txt", "board/quips-2.txt"},
        {"/srv/bbs/a,b:c@d%e+f_g", "/srv/bbs/a,b:c@d%e+f_g"},
        {"", "''"},
        {"my quips.txt", "'my quips.txt'"},
        {"x;touch PWNED;.TXT", "'x;touch PWNED;.TXT'"},
        {"$(id)`id`", "'$(id)`id`'"},
        {"a*b?[c]~#=^!&|<>(){}\"\\", "'a*b?[c]~#=^!&|<>(){}\"\\'"},
        {"it's", "'it'\\''s'"},
        {"'", "\\'"},
        {"name\x1b]0;TITLE\a\x1b[2J", "'name'$'\\033'']0;TITLE'$'\\a\\033''[2J'"},
        {"\t\n\r\b\v\f\x01\x7f", "$'\\t\\n\\r\\b\\v\\f\\001\\177'"},
        // UTF-8 characters show as they are; a C1 control (U+009B here) and
        // bytes of no UTF-8 character are escaped.
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xE2\x96\x91 x", "'\xE2\x96\x91 x'"},
        {"a\xC2\x9B"
         "b",
         "'a'$'\\302\\233''b'"},
        {"a\x9B"
         "b",
         "'a'$'\\233''b'"},
        {"\xC3", "$'\\303'"},
        {"\xED\xA0\x80", "$'\\355\\240\\200'"}, // a surrogate
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(quotedName(c.name), c.shown) << c.name;
    }
    EXPECT_EQ(quotedName("QUIPZ.TXT", Quotes::always), "'QUIPZ.TXT'");
    EXPECT_EQ(quotedName("caf\xC3\xA9", Quotes::always), "'caf\xC3\xA9'");
}

TEST(Quoting, ACommandWordIsNeverTakenForAnOption) {
    EXPECT_EQ(commandWord("QUIPZ.TXT"), "QUIPZ.TXT");
    EXPECT_EQ(commandWord("-rf"), "./-rf");
    EXPECT_EQ(commandWord("-x y"), "'./-x y'");
    EXPECT_EQ(commandWord("a-b"), "a-b");
}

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

// What bash prints of `words`, each written as quotedName() shows it in a
// script of bash's, NUL after each.
std::string printedByBash(const std::vector<std::string>& words) {
    std::string script = "printf '%s\\0'";
    for (const std::string& word : words) {
        script += " " + quotedName(word);
    }
    // The script goes to bash through /bin/sh, in single quotes there.
    std::string command = "bash -c '";
    for (char c : script) {
        command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    command += "'";
    std::string printed;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return printed;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        printed.append(buffer, got);
    }
    pclose(pipe);
    return printed;
}

// Every byte but NUL, which no name holds, between letters: the shell reads
// each quoted name back as it was, and what is shown holds no byte that a
// terminal acts on.
TEST(Quoting, EveryByteOfANameComesBackThroughTheShellAndNoneActs) {
    std::vector<std::string> names;
    std::string expected;
    for (unsigned byte = 1; byte < 256; ++byte) {
        names.push_back("a" + std::string(1, static_cast<char>(byte)) + "b");
        expected += names.back() + '\0';
    }
    names.push_back("\xC2\x85\xC2\x9F\xC2\xA0\xE2\x80\xA8\xF0\x9F\x98\x80");
    expected += names.back() + '\0';
    // A Windows build's test runs where no POSIX shell reads names back;
    // what is shown is checked all the same.
    if (!windowsBuild) {
        EXPECT_EQ(printedByBash(names), expected);
    }
    for (const std::string& name : names) {
        std::string shown = quotedName(name);
        for (std::size_t at = 0; at < shown.size(); ++at) {
            auto byte = static_cast<std::uint8_t>(shown[at]);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte) << " in " << shown;
            if (byte >= 0x80) {
                const auto* here = reinterpret_cast<const std::uint8_t*>(shown.data() + at);
                std::size_t length = utf8SequenceLength(here, shown.size() - at);
                ASSERT_NE(length, 0u) << "no UTF-8 in " << shown;
                EXPECT_FALSE(byte == 0xC2 && here[1] < 0xA0) << "a C1 control in " << shown;
                at += length - 1;
            }
        }
    }
}

} // namespace
