// The Windows rule of names: as cmd.exe reads them back and hands them to a
// program.
#include "command/quoting.h"

#include <gtest/gtest.h>

#include <string>
#include <windows.h>

namespace {

struct QuoteCase {
    std::string name;
    std::string shown;
};

TEST(CmdQuoting, NamesAsCmdReadsThemBack) {
    const QuoteCase cases[] = {
        {"QUIPZ.TXT", "QUIPZ.TXT"},
        {"..\\quips\\fortunes", "..\\quips\\fortunes"},
        {"C:/bbs/it's_#1~[a]{b}$c`d+e@f", "C:/bbs/it's_#1~[a]{b}$c`d+e@f"},
        {"NOFOLDER\\", "NOFOLDER\\"},
        {"", "\"\""},
        {"my quips.txt", "\"my quips.txt\""},
        {"a\tb", "\"a<U+0009>b\""},
        {"a&b|c<d>e^f(g)h", "\"a&b|c<d>e^f(g)h\""},
        {"a,b;c=d!e", "\"a,b;c=d!e\""},
        {"x&calc&.txt", "\"x&calc&.txt\""},
        // "%" stands outside the quotes, which open again after it: no
        // variable's name begins with a quote.
        {"50%off.txt", "\"50\"%\"off.txt\""},
        {"a%PATH%b", "\"a\"%\"PATH\"%\"b\""},
        {"x%%y", "\"x\"%\"\"%\"y\""},
        {"%", "%"},
        {"%a", "%\"a\""},
        {"a%", "\"a\"%"},
        // Backslashes before a closing quote are doubled, as the C library
        // reads them; elsewhere they stand as they are.
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
        {"my dir\\\\", "\"my dir\\\\\\\\\""},
        {"a\\ b\\%c", "\"a\\ b\\\\\"%\"c\""},
        // What no Windows name holds is shown, inside the quotes, as
        // what it is.
        {"name\x1b]0;TITLE\a", "\"name<U+001B>]0;TITLE<U+0007>\""},
        {"a\"b", "\"a<U+0022>b\""},
        {"\"&calc", "\"<U+0022>&calc\""},
        {"a\x7f", "\"a<U+007F>\""},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(quotedName(c.name), c.shown) << c.name;
    }
    EXPECT_EQ(quotedName("json", Quotes::always), "\"json\"");
}

// Windows gives a program its names in the ANSI code page; a message shows
// the characters that code page makes of them, in UTF-8.
TEST(CmdQuoting, NamesAreReadInTheAnsiCodePage) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the cases are of code page 1252, the ANSI code page is " << GetACP();
    }
    const QuoteCase cases[] = {
        {"M\xFCller.txt", "M\xC3\xBCller.txt"},
        {"B\xE4r 50%.txt", "\"B\xC3\xA4r 50\"%\".txt\""},
        {"\xA0", "\xC2\xA0"},
        {"a\x81", "\"a<U+0081>\""}, // the one byte of no letter: a C1 control

        {"a\x9B"
         "b",
         "a\xE2\x80\xBA"
         "b"},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(quotedName(c.name), c.shown) << c.name;
    }
}

TEST(CmdQuoting, ACommandWordIsNeverTakenForAnOption) {
    EXPECT_EQ(commandWord("QUIPZ.TXT"), "QUIPZ.TXT");
    EXPECT_EQ(commandWord("-rf"), ".\\-rf");
    EXPECT_EQ(commandWord("-x y"), "\".\\-x y\"");
}

// Every byte but NUL between letters: outside the quotes cmd sees nothing
// but what a name holds and "%", inside them no "%", and no byte is one a
// terminal acts on.
TEST(CmdQuoting, NoByteOfANameActsInCmdOrOnTheTerminal) {
    const std::string plainOutside =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$'+-./:@[\\]_`{}~%";
    for (unsigned byte = 1; byte < 256; ++byte) {
        std::string name = "a" + std::string(1, static_cast<char>(byte)) + "b";
        std::string shown = quotedName(name);
        bool inQuotes = false;
        for (char c : shown) {
            auto at = static_cast<unsigned char>(c);
            EXPECT_TRUE(at >= 0x20 && at != 0x7F) << "byte " << byte << ": " << shown;
            if (c == '"') {
                inQuotes = !inQuotes;
            } else if (inQuotes) {
                EXPECT_NE(c, '%') << "byte " << byte << ": " << shown;
            } else {
                EXPECT_TRUE(at >= 0x80 || plainOutside.find(c) != std::string::npos)
                    << "byte " << byte << ": " << shown;
            }
        }
        EXPECT_FALSE(inQuotes) << "byte " << byte << ": " << shown;
    }
}

} // namespace
