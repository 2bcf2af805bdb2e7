// The reading of a collection, piece by piece, as the manual page tells it:
// the lines a source is cut into, the format found from its first bytes, and
// the rules that decide which entries become quips and why the others are
// skipped. Each case is a small source and what a reading of it gives.
#include "collection/quip_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What a reading of sources gave: the quips, each "setup|punch", and the
// skipped entries, each "source:line reason", the reason in the words of
// the import's counts.
struct Read {
    std::vector<std::string> quips;
    std::vector<std::string> skips;
    std::vector<SourceSummary> summaries;
};

// Reads `sources` in order, each fed in pieces of `piece` bytes.
Read readOf(const std::vector<std::string>& sources, ReadingRules rules = {},
            std::size_t piece = 4096) {
    QuipCollection collection(rules, true);
    Read read;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        collection.beginSource("source" + std::to_string(i));
        std::span<const std::uint8_t> all = bytesOf(sources[i]);
        for (std::size_t at = 0; at < all.size() && !collection.textEnded(); at += piece) {
            collection.feed(all.subspan(at, std::min(piece, all.size() - at)));
        }
        read.summaries.push_back(collection.endSource());
    }
    for (const Quip& quip : collection.quips()) {
        read.quips.push_back(quip.setup + "|" + quip.punch);
    }
    for (const SkippedEntry& skip : collection.skips()) {
        read.skips.push_back(std::to_string(skip.source) + ":" + std::to_string(skip.line) + " " +
                             skipReasonCounted(skip.reason));
    }
    return read;
}

Read readOf(const std::string& source, ReadingRules rules = {}) {
    return readOf(std::vector<std::string>{source}, rules);
}

using Lines = std::vector<std::string>;

// -- The lines ---------------------------------------------------------------

// Every line end, a Ctrl-Z and a line longer than is kept, each source fed
// in pieces of every size, so that a CR LF, a UTF-8 sequence or a Ctrl-Z
// falls across two pieces somewhere.
TEST(QuipCollectionTest, LinesEndAtAnyLineEndInPiecesOfAnySize) {
    struct Case {
        const char* name;
        std::string source;
        Lines quips;
        Lines skips;
        std::uint64_t ctrlZLine = 0;
    };
    const std::string wide(1030, 'w');
    ReadingRules quipFile;
    quipFile.format = CollectionFormat::quipz;
    const Case cases[] = {
        {"CR LF", "A?\r\nB.\r\n", {"A?|B."}, {}},
        {"lone LF", "A?\nB.\nC?\nD.\n", {"A?|B.", "C?|D."}, {}},
        {"lone CR", "A?\rB.\rC?\rD.", {"A?|B.", "C?|D."}, {}},
        {"mixed, the last line unended", "A?\r\nB.\rC?\nD.", {"A?|B.", "C?|D."}, {}},
        // LF CR is two line ends: an empty line between, a hole in the pairs.
        {"LF CR", "A?\n\rB.\nC?\n", {"B.|C?"}, {"0:2 with an empty line"}},
        {"a Ctrl-Z ends the text",
         "A?\r\nB.\r\n\x1a"
         "C?\r\nD.\r\n",
         {"A?|B."},
         {},
         3},
        {"a Ctrl-Z inside a line",
         "A?\r\nB.\x1a"
         "C?\r\nD.\r\n",
         {"A?|B."},
         {},
         2},
        {"a line past 1024 bytes",
         "A?\r\n" + wide + "\r\nC?\r\nD.\r\n",
         {"C?|D."},
         {"0:2 too wide"}},
        {"a UTF-8 byte-order mark",
         "\xef\xbb\xbf"
         "A?\r\nB.\r\n",
         {"A?|B."},
         {}},
    };
    for (const Case& c : cases) {
        for (std::size_t piece = 1; piece <= c.source.size(); ++piece) {
            Read read = readOf({c.source}, quipFile, piece);
            EXPECT_EQ(read.quips, c.quips) << c.name << " in pieces of " << piece;
            EXPECT_EQ(read.skips, c.skips) << c.name << " in pieces of " << piece;
            EXPECT_EQ(read.summaries[0].ctrlZLine, c.ctrlZLine) << c.name;
        }
    }
}

// -- The format ----------------------------------------------------------------

TEST(QuipCollectionTest, TheFormatIsFoundFromTheFirstBytes) {
    struct Case {
        const char* name;
        std::string sample;
        bool whole;
        CollectionFormat format;
    };
    std::string tenLines;
    for (int i = 0; i < 10; ++i) {
        tenLines += "line " + std::to_string(i) + "\n";
    }
    const Case cases[] = {
        {"a line of %", "A?\nB.\n%\nC?\nD.\n", true, CollectionFormat::fortune},
        {"a % with blanks after it", "A?\nB.\n% \t\n", true, CollectionFormat::fortune},
        {"a % as the last line read whole", "A?\nB.\n%", true, CollectionFormat::fortune},
        {"a % unended in a sample cut short", "A?\nB.\n%", false, CollectionFormat::quipz},
        {"%% is text", "A?\nB.\n%%\nC?\n", true, CollectionFormat::quipz},
        {"a % after a blank is text", "A?\n %\n", true, CollectionFormat::quipz},
        {"paragraphs", "A?\nB.\n\nC?\nD.\n\nE?\nF.\n", true, CollectionFormat::paragraphs},
        {"one gap in ten lines of text", tenLines.substr(0, 35) + "\n" + tenLines.substr(35), true,
         CollectionFormat::paragraphs},
        {"one gap in eleven lines of text", tenLines + "\nline 10\n", true,
         CollectionFormat::quipz},
        {"empty lines before the text are no gap", "\n\n\nA?\nB.\n", true, CollectionFormat::quipz},
        {"blank and TAB lines are empty", "A?\nB.\n \t\nC?\nD.\n", true,
         CollectionFormat::paragraphs},
        {"a quip file", "A?\r\nB.\r\nC?\r\nD.\r\n", true, CollectionFormat::quipz},
        {"nothing", "", true, CollectionFormat::quipz},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatOfSample(bytesOf(c.sample), c.whole), c.format) << c.name;
    }
}

TEST(QuipCollectionTest, OnlyAByteOrderMarkAtTheStartIsDropped) {
    EXPECT_EQ(withoutByteOrderMark(bytesOf("\xef\xbb\xbfText")).size(), 4u);
    EXPECT_EQ(withoutByteOrderMark(bytesOf("\xef\xbb")).size(), 2u);
    EXPECT_EQ(withoutByteOrderMark(bytesOf("T\xef\xbb\xbf")).size(), 4u);
    EXPECT_EQ(withoutByteOrderMark(bytesOf("")).size(), 0u);
}

// -- The entries ---------------------------------------------------------------

struct EntryCase {
    const char* name;
    std::string source;
    Lines quips;
    Lines skips;
};

void expectRead(const std::vector<EntryCase>& cases, ReadingRules rules = {}) {
    for (const EntryCase& c : cases) {
        Read read = readOf(c.source, rules);
        EXPECT_EQ(read.quips, c.quips) << c.name;
        EXPECT_EQ(read.skips, c.skips) << c.name;
    }
}

TEST(QuipCollectionTest, AnEntryOfTwoLinesIsAQuipInEachFormat) {
    expectRead({
        {"fortune", "%\nA?\nB.\n%\nC?\nD.\n%\n", {"A?|B.", "C?|D."}, {}},
        {"fortune, empty lines around the entry",
         "A?\nB.\n%\n\n \nC?\nD.\n\t\n%\n",
         {"A?|B.", "C?|D."},
         {}},
        {"paragraphs", "A?\nB.\n\n\nC?\nD.\n\nE?\nF.", {"A?|B.", "C?|D.", "E?|F."}, {}},
        {"quipz", "A?\r\nB.\r\nC?\r\nD.\r\n", {"A?|B.", "C?|D."}, {}},
        {"trailing blanks dropped", "A?  \r\nB.\t\r\n", {"A?|B."}, {}},
    });
    // Lines 1 and 2 a pair, 3 and 4 the next: two empty ones are a hole, no
    // entry, and one empty line makes its pair's entry unusable.
    ReadingRules quipFile;
    quipFile.format = CollectionFormat::quipz;
    expectRead(
        {{"quipz, two empty lines", "A?\r\nB.\r\n\r\n\r\nC?\r\nD.\r\n", {"A?|B.", "C?|D."}, {}},
         {"quipz, one empty line",
          "A?\r\nB.\r\nC?\r\n\r\nE?\r\nF.\r\n",
          {"A?|B.", "E?|F."},
          {"0:4 with an empty line"}}},
        quipFile);
}

// A line of nothing but blanks, TABs and no-break spaces shows as nothing:
// the entry has an empty line, in every encoding.
TEST(QuipCollectionTest, ALineOfOnlyBlanksOrNoBreakSpacesIsEmpty) {
    struct Case {
        const char* name;
        std::string source;
        std::optional<TextEncoding> encoding;
    };
    const Case cases[] = {
        {"UTF-8 no-break spaces", "A?\r\n\u00a0\u00a0\u00a0\r\n", std::nullopt},
        {"UTF-8 no-break spaces, blanks and a TAB", "A?\r\n \u00a0\t\u202f \r\n", std::nullopt},
        {"UTF-8 no-break spaces as the setup", "\u00a0\r\nB.\r\n", std::nullopt},
        {"code page 437 0xFF", "A?\r\n\xff\xff\r\n", std::nullopt},
        {"code page 437 0xFF named", "A?\r\n\xff \xff\r\n", TextEncoding::codePage437},
        {"Latin-1 no-break spaces", "A?\r\n\xa0\xa0\r\n", TextEncoding::latin1},
        {"zero-width spaces", "A?\r\n\u200b\u2060\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        ReadingRules rules;
        rules.encoding = c.encoding;
        Read read = readOf(c.source, rules);
        EXPECT_EQ(read.quips, Lines{}) << c.name;
        ASSERT_EQ(read.skips.size(), 1u) << c.name;
        EXPECT_TRUE(read.skips[0].ends_with(" with an empty line"))
            << c.name << ": " << read.skips[0];
    }
}

// The width counts columns after the conversion; display codes take none
// but count as bytes, of which a run reads 80.
TEST(QuipCollectionTest, ALineTooWideOrOfTooManyBytesIsSkipped) {
    const std::string seventy(70, 'x');
    const std::string colour = "@0C@";
    expectRead({
        {"70 columns", seventy + "\r\nB.\r\n", {seventy + "|B."}, {}},
        {"71 columns", seventy + "y\r\nB.\r\n", {}, {"0:1 too wide"}},
        {"70 columns after the conversion",
         "\u2026" + std::string(67, 'x') + "\r\nB.\r\n",
         {"..." + std::string(67, 'x') + "|B."},
         {}},
        {"71 columns after the conversion",
         "\u2026" + std::string(68, 'x') + "\r\nB.\r\n",
         {},
         {"0:1 too wide"}},
        {"a TAB's columns", "A?\r\n" + std::string(66, 'x') + "\tx\r\n", {}, {"0:2 too wide"}},
        {"display codes take no column",
         colour + seventy + "\r\nB.\r\n",
         {colour + seventy + "|B."},
         {}},
        {"80 bytes with display codes",
         colour + colour + colour + colour + seventy.substr(0, 64) + "\r\nB.\r\n",
         {colour + colour + colour + colour + seventy.substr(0, 64) + "|B."},
         {}},
        {"81 bytes with display codes",
         colour + colour + colour + colour + seventy.substr(0, 65) + "\r\nB.\r\n",
         {},
         {"0:1 over 80 bytes"}},
    });
    ReadingRules narrow;
    narrow.width = 20;
    expectRead(
        {{"20 columns at width 20",
          std::string(20, 'x') + "\r\nB.\r\n",
          {std::string(20, 'x') + "|B."},
          {}},
         {"21 columns at width 20", std::string(21, 'x') + "\r\nB.\r\n", {}, {"0:1 too wide"}}},
        narrow);
}

TEST(QuipCollectionTest, WhatABoardOrATerminalWouldTakeForACodeIsSkipped) {
    expectRead({
        {"an escape", "A?\r\nB\x1b[5m.\r\n", {}, {"0:2 with a control byte"}},
        {"a bell", "A\x07?\r\nB.\r\n", {}, {"0:1 with a control byte"}},
        {"a NUL", std::string("A?\r\nB\0.\r\n", 9), {}, {"0:2 with a control byte"}},
        {"a glyph of a control byte",
         "A \u263a?\r\nB.\r\n",
         {},
         {"0:1 with a glyph of a control byte"}},
        {"a character code page 437 lacks",
         "A?\r\n5\u2603.\r\n",
         {},
         {"0:2 with a character code page 437 lacks"}},
        {"a malformed colour code", "A?\r\n@0G@B.\r\n", {}, {"0:2 with a malformed colour code"}},
        {"an @ code a board runs", "Hi @USER@?\r\nB.\r\n", {}, {"0:1 with a code a board may run"}},
        {"a pipe code", "A?\r\n|CLB.\r\n", {}, {"0:2 with a code a board may run"}},
        {"the bulletin's own codes", "@0C@Why?@07@\r\n@CLS@B.\r\n", {"@0C@Why?@07@|@CLS@B."}, {}},
        // A board reads "@0C@", "XY" and "@07@": no "@XY@" shows.
        {"two bytes between two colours", "@0C@XY@07@\r\nB.\r\n", {"@0C@XY@07@|B."}, {}},
    });
}

// Code page 437 bytes that read as UTF-8 in both lines, with a character
// beyond ASCII: a full block and a shade are U+06F0 to quipz-check.
TEST(QuipCollectionTest, CodePage437ThatReadsAsUtf8IsSkipped) {
    expectRead({
        {"a full block and a shade",
         "A \xdb\xb0?\xff\r\nB.\r\n",
         {},
         {"0:1 with bytes that read as other text than code page 437"}},
        {"and a byte of no UTF-8 in the other line",
         "A \xdb\xb0?\xff\r\nB\x82.\r\n",
         {"A \xdb\xb0?|B\x82."},
         {}},
    });
}

TEST(QuipCollectionTest, BytesOfNoUtf8InAUtf8SourceAreSkipped) {
    ReadingRules rules;
    rules.encoding = TextEncoding::utf8;
    expectRead(
        {{"a byte of no UTF-8", "A?\r\nB\xff.\r\nC?\r\nD.\r\n", {"C?|D."}, {"0:2 not UTF-8"}}},
        rules);
}

// A quip counts once: the same two lines after the conversion, in one
// source or two. Two quips that share a line are two quips.
TEST(QuipCollectionTest, AQuipFoundAgainCountsOnceButASharedLineDoesNot) {
    struct Case {
        const char* name;
        std::vector<std::string> sources;
        Lines quips;
        Lines skips;
    };
    const Case cases[] = {
        {"the same quip twice", {"A?\r\nB.\r\nA?\r\nB.\r\n"}, {"A?|B."}, {"0:3 duplicate"}},
        {"the same setup, another punch line",
         {"A?\r\nB.\r\nA?\r\nC.\r\n"},
         {"A?|B.", "A?|C."},
         {}},
        {"the same punch line, another setup",
         {"A?\r\nB.\r\nC?\r\nB.\r\n"},
         {"A?|B.", "C?|B."},
         {}},
        {"the lines swapped", {"A?\r\nB.\r\nB.\r\nA?\r\n"}, {"A?|B.", "B.|A?"}, {}},
        {"the same after the conversion",
         {"\u201cA\u201d\r\nB.\r\n\"A\"\r\nB.  \r\n"},
         {"\"A\"|B."},
         {"0:3 duplicate"}},
        {"in another source",
         {"A?\r\nB.\r\n", "C?\r\nD.\r\nA?\r\nB.\r\n"},
         {"A?|B.", "C?|D."},
         {"1:3 duplicate"}},
        {"the same setup in another source",
         {"A?\r\nB.\r\n", "A?\r\nC.\r\n"},
         {"A?|B.", "A?|C."},
         {}},
    };
    for (const Case& c : cases) {
        Read read = readOf(c.sources);
        EXPECT_EQ(read.quips, c.quips) << c.name;
        EXPECT_EQ(read.skips, c.skips) << c.name;
    }
}

TEST(QuipCollectionTest, EachSourceSaysWhatItWasReadAs) {
    Read read = readOf({"%\nA?\nB.\n%\n", "caf\x82?\r\nB.\r\n", "caf\u00e9?\r\nB.\r\n", ""});
    ASSERT_EQ(read.summaries.size(), 4u);
    EXPECT_EQ(read.summaries[0].format, CollectionFormat::fortune);
    EXPECT_EQ(read.summaries[0].encoding, TextEncoding::utf8);
    EXPECT_EQ(read.summaries[1].encoding, TextEncoding::codePage437);
    EXPECT_EQ(read.summaries[2].encoding, TextEncoding::utf8);
    EXPECT_EQ(read.summaries[3].entries, 0u);
    // The same quip from code page 437 and from UTF-8.
    EXPECT_EQ(read.quips, (Lines{"A?|B.", "caf\x82?|B."}));
    EXPECT_EQ(read.skips, Lines{"2:1 duplicate"});
    EXPECT_EQ(read.summaries[1].usable, 1u);
    EXPECT_EQ(read.summaries[2].usable, 0u);
    EXPECT_EQ(read.summaries[2].entries, 1u);
}

TEST(QuipCollectionTest, ABinaryFileGivesNothing) {
    std::string binary = "A?\r\nB.\r\n" + std::string(16, '\0') + "\x01\x02\x03";
    Read read = readOf(binary);
    EXPECT_TRUE(read.summaries[0].binary);
    EXPECT_EQ(read.quips, Lines{});
}

} // namespace
