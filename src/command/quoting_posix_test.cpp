// The POSIX rule of names: as a shell reads them back.
#include "command/quoting.h"
#include "unicode/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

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

// The characters that turn the order a terminal draws text in are escaped,
// every byte of each, wherever they stand in a name or a piece of a file;
// their neighbours in the code charts, which turn nothing, show as they are.
TEST(Quoting, BidirectionalControlsAreEscaped) {
    const QuoteCase cases[] = {
        {"\xD8\x9C", "$'\\330\\234'"},          // U+061C arabic letter mark
        {"\xE2\x80\x8E", "$'\\342\\200\\216'"}, // U+200E left-to-right mark
        {"\xE2\x80\x8F", "$'\\342\\200\\217'"}, // U+200F right-to-left mark
        {"\xE2\x80\xAA", "$'\\342\\200\\252'"}, // U+202A left-to-right embedding
        {"\xE2\x80\xAB", "$'\\342\\200\\253'"},
        {"\xE2\x80\xAC", "$'\\342\\200\\254'"}, // U+202C pop directional formatting
        {"\xE2\x80\xAD", "$'\\342\\200\\255'"},
        {"\xE2\x80\xAE", "$'\\342\\200\\256'"}, // U+202E right-to-left override
        {"\xE2\x81\xA6", "$'\\342\\201\\246'"}, // U+2066 left-to-right isolate
        {"\xE2\x81\xA7", "$'\\342\\201\\247'"},
        {"\xE2\x81\xA8", "$'\\342\\201\\250'"},
        {"\xE2\x81\xA9", "$'\\342\\201\\251'"}, // U+2069 pop directional isolate
        // A name that shows as "QUIPZtxt.BBS" where the override is drawn.
        {"QUIPZ\xE2\x80\xAE"
         "SBB.txt",
         "'QUIPZ'$'\\342\\200\\256''SBB.txt'"},
        {"a\xE2\x80\xAE\xE2\x81\xA9"
         "b",
         "'a'$'\\342\\200\\256\\342\\201\\251''b'"},
        // Neighbours that turn nothing.
        {"\xD8\x9B", "\xD8\x9B"},         // U+061B arabic semicolon
        {"\xE2\x80\x8D", "\xE2\x80\x8D"}, // U+200D zero width joiner
        {"\xE2\x80\x90", "\xE2\x80\x90"}, // U+2010 hyphen
        {"\xE2\x80\xA9", "\xE2\x80\xA9"}, // U+2029 paragraph separator
        {"\xE2\x80\xAF", "\xE2\x80\xAF"}, // U+202F narrow no-break space
        {"\xE2\x81\xA5", "\xE2\x81\xA5"}, // U+2065, unassigned
        {"\xE2\x81\xAA", "\xE2\x81\xAA"}, // U+206A inhibit symmetric swapping, deprecated
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(quotedName(c.name), c.shown) << c.name;
    }
    // Quoted always, as an argument given as a piece of text.
    EXPECT_EQ(quotedName("\xE2\x80\xAE"
                         "abc",
                         Quotes::always),
              "$'\\342\\200\\256''abc'");
}

TEST(Quoting, ACommandWordIsNeverTakenForAnOption) {
    EXPECT_EQ(commandWord("QUIPZ.TXT"), "QUIPZ.TXT");
    EXPECT_EQ(commandWord("-rf"), "./-rf");
    EXPECT_EQ(commandWord("-x y"), "'./-x y'");
    EXPECT_EQ(commandWord("a-b"), "a-b");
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
    for (const char* name : {"\xC2\x85\xC2\x9F\xC2\xA0\xE2\x80\xA8\xF0\x9F\x98\x80",
                             "\xE2\x80\xAE\xE2\x81\xA6\xD8\x9C\xE2\x80\x8F."}) {
        names.push_back(name);
        expected += names.back() + '\0';
    }
    EXPECT_EQ(printedByBash(names), expected);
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
