/*
 * Pins down what layOutEntry() makes of an entry by giving it lines and comparing the outcome, the
 * two lines of the quip and, for a skip, the line and size at fault. A table of named shapes goes
 * through one loop at width 70. A second test uses short entries at widths of 4, 5 and 10, where a
 * single column changes the result. The function under test is pure, so cases share no state and
 * may stand in any order.
 */
#include "collection/entry_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `count` words of 13 letters on one line.
std::string wordsOf13(int count) {
    // A line of n such words takes 14n - 1 columns: 69 for 5, 139 for 10 and 153 for 11. Ten words
    // thus break into two lines of 69, while eleven exceed the 141 columns that two lines of 70
    // and the blank between them make.
    std::string line;
    for (int i = 0; i < count; ++i) {
        // Each word has its own letter, so a word lost, repeated or moved shows in the comparison.
        // Counts up to 26 stay within the lower-case letters.
        line += (i != 0 ? " " : "") + std::string(13, static_cast<char>('a' + i));
    }
    return line;
}

// One entry and what is expected of it. The cases are filled in by position, so the order of the
// members matters, and those that leave out the last two expect 0 for both.
struct Case {
    // Printed with a failed check, since all shapes run in one loop.
    const char* shape;
    std::vector<std::string> lines; // as read and converted
    LayoutOutcome outcome;
    std::string setup;
    std::string punch;
    // Counted from 0: the tables, whose second line has the wide gap, expect 1.
    std::size_t line = 0; // of a skip
    // Columns or bytes, as the outcome has it: 71 columns for a word too wide, 153 for a whole
    // text joined, but 82 bytes for a word of 70 columns with 12 bytes of display codes.
    std::size_t size = 0;
};

// Each shape of entry a collection has, at the default width of 70.
TEST(EntryLayout, EachShapeGivesItsPairOrItsReason) {
    // With the 31 columns of the attribution this makes 47, which fits, so the indentation stays.
    // The case with 42 blanks would need 73 and loses its indentation.
    const std::string indent(16, ' '); // two TABs, expanded
    // Neighbouring cases differ by little, to show where a rule turns. An attribution after six
    // blanks is no table; it stays in the line at 62 columns and takes the punch line when the
    // whole would be 76. For the prose wrapped at 76, breaking after "of" gives 68 and 66 columns,
    // and after "a" 70 and 64, so the first wins.
    const Case cases[] = {
        {"TwoLinesThatFitAsTyped",
         {"  setup two", "punch  two"},
         LayoutOutcome::asTyped,
         "  setup two",
         "punch  two"},
        {"TwoLinesWithATabAsTyped",
         {"Thyme's Law:", "\tEverything goes wrong at once."},
         LayoutOutcome::asTyped,
         "Thyme's Law:",
         "        Everything goes wrong at once."},
        {"Attribution",
         {"Be cheerful while you are alive,", "for tomorrow you may run a board.",
          "\t\t-- Phathotep, 24th Century B.C."},
         LayoutOutcome::laidOut,
         "Be cheerful while you are alive, for tomorrow you may run a board.",
         indent + "-- Phathotep, 24th Century B.C."},
        {"AttributionWhoseIndentationDoesNotFit",
         {"Be cheerful while you are alive,", "for tomorrow you may run a board.",
          std::string(42, ' ') + "-- Phathotep, 24th Century B.C."},
         LayoutOutcome::laidOut,
         "Be cheerful while you are alive, for tomorrow you may run a board.",
         "-- Phathotep, 24th Century B.C."},
        {"AttributionInTheLine",
         {"Never trust a modem that hums.      -- An old sysop who trusted one"},
         LayoutOutcome::laidOut,
         "Never trust a modem that hums. -- An old sysop who trusted one",
         ""},
        {"AttributionInALongLine",
         {"Never trust a modem that hums at night.      -- An old sysop who once trusted one"},
         LayoutOutcome::laidOut,
         "Never trust a modem that hums at night.",
         "-- An old sysop who once trusted one"},
        {"Riddle",
         {"Q: How many sysops does it take to change", "a light bulb?",
          "A: None; they declare darkness", "a feature."},
         LayoutOutcome::laidOut,
         "Q: How many sysops does it take to change a light bulb?",
         "A: None; they declare darkness a feature."},
        // A TAB between words is a blank like any other, not a table's.
        {"RiddleWithTabs",
         {"Q:\tWhat is the square root of 4b^2?", "A:\tTo be or not to be,", "\tso they say."},
         LayoutOutcome::laidOut,
         "Q: What is the square root of 4b^2?",
         "A: To be or not to be, so they say."},
        {"TitleAndText",
         {"BOFH excuse #42:", "", "spaghetti cable cause packet failure"},
         LayoutOutcome::laidOut,
         "BOFH excuse #42:",
         "spaghetti cable cause packet failure"},
        {"TwoSentences",
         {"The modem has hummed all night, and no one on the board knows why. Nobody dares "
          "to ask it, since the last one who asked is still on hold."},
         LayoutOutcome::laidOut,
         "The modem has hummed all night, and no one on the board knows why.",
         "Nobody dares to ask it, since the last one who asked is still on hold."},
        {"VerseBreaksAfterItsSecondLine",
         {"Roses are red,", "modems are slow,", "my quips are many,", "and off they go."},
         LayoutOutcome::laidOut,
         "Roses are red, modems are slow,",
         "my quips are many, and off they go."},
        {"OneLinerShort",
         {"Bank error in your favor.  Collect $200."},
         LayoutOutcome::laidOut,
         "Bank error in your favor. Collect $200.",
         ""},
        {"OneLinerLongBreaksAfterItsComma",
         {"Abandon every search for the one true editor, and settle for the one the sysop "
          "left on the board"},
         LayoutOutcome::laidOut,
         "Abandon every search for the one true editor,",
         "and settle for the one the sysop left on the board"},
        // Wrapped by hand at 76: the author's break leaves too much on the
        // first line, so the blank that makes the longer line shortest.
        {"ProseWrappedAt76",
         {"It is a truth universally acknowledged that a sysop in possession of a good",
          "board must be in want of callers who never blame the modem."},
         LayoutOutcome::laidOut,
         "It is a truth universally acknowledged that a sysop in possession of",
         "a good board must be in want of callers who never blame the modem."},
        {"AsciiArt",
         {"  /\\_/\\", " ( o.o )", "  > ^ <   the board cat"},
         LayoutOutcome::drawn,
         "",
         "",
         0},
        {"Table",
         {"Speed is what a caller wants:", "300       Bell 103", "2400      V.22bis"},
         LayoutOutcome::laidOutByBlanks,
         "",
         "",
         1},
        {"TableOfTabs",
         {"Speed is what a caller wants:", "300\t\t\tBell 103", "2400\t\t\tV.22bis"},
         LayoutOutcome::laidOutByBlanks,
         "",
         "",
         1},
        {"TwoFullLines", {wordsOf13(10)}, LayoutOutcome::laidOut, wordsOf13(5),
         wordsOf13(10).substr(70)},
        {"OneWordTooLong", {wordsOf13(11)}, LayoutOutcome::tooLong, "", "", 0, 153},
        // Lines whose text converted to nothing, as a lone no-break space
        // does: the one line of text left is a one-liner.
        {"OneLineOfTextLeft", {"", "alone"}, LayoutOutcome::laidOut, "alone", ""},
        {"NoTextLeft", {"", ""}, LayoutOutcome::noText, "", ""},
        {"AWordWiderThanTheLine",
         {"a", std::string(71, 'w')},
         LayoutOutcome::tooWide,
         "",
         "",
         0,
         71},
        {"AWordOfMoreBytesThanARunReads",
         {"red", "@0C@@0C@@0C@" + std::string(70, 'r')},
         LayoutOutcome::tooManyBytes,
         "",
         "",
         0,
         82},
    };
    for (const Case& c : cases) {
        EntryLayout layout = layOutEntry(c.lines, 70);
        EXPECT_EQ(layout.outcome, c.outcome) << c.shape;
        // Checked for skips too: their expected lines are empty, so a skip must leave no half-made
        // text behind.
        EXPECT_EQ(layout.setup, c.setup) << c.shape;
        EXPECT_EQ(layout.punch, c.punch) << c.shape;
        // A quip has no line at fault, so line and size are compared for skips alone.
        if (c.outcome != LayoutOutcome::asTyped && c.outcome != LayoutOutcome::laidOut) {
            EXPECT_EQ(layout.line, c.line) << c.shape;
            EXPECT_EQ(layout.size, c.size) << c.shape;
        }
    }
}

// The width decides what fits, of the two lines typed and of the layout.
TEST(EntryLayout, TheWidthDecides) {
    const std::vector<std::string> lines{"short", "lines"};
    // Both lines are exactly 5 columns wide: a line as wide as the width still fits.
    EXPECT_EQ(layOutEntry(lines, 5).outcome, LayoutOutcome::asTyped);
    EntryLayout narrow = layOutEntry(lines, 4);
    EXPECT_EQ(narrow.outcome, LayoutOutcome::tooWide);
    EXPECT_EQ(narrow.size, 5u);
    const std::vector<std::string> four{"one two three", "four"};
    // The first line has 13 columns, so the typed break cannot stay. Of the three blanks in the
    // joined text, only the second leaves both parts within 10, with 7 and 10 columns.
    EntryLayout laid = layOutEntry(four, 10);
    EXPECT_EQ(laid.outcome, LayoutOutcome::laidOut);
    EXPECT_EQ(laid.setup, "one two");
    EXPECT_EQ(laid.punch, "three four");
}

} // namespace
