// The reading of a quip file as data: small files written to a scratch
// folder and read as quipz-check reads them.
#include "quipcheck/quip_reading.h"

#include "command/whole_file_io.h"
#include "quip_lines.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

class QuipReadingTest : public ::testing::Test {
  protected:
    QuipReading readOf(const std::string& content) {
        writeFile("QUIPZ.TXT", content);
        return readQuipFile("QUIPZ.TXT");
    }
    ScratchDir dir;
};

std::string text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A line that is cut: its length, the part shown, and the part left out.
struct LengthCase {
    const char* name;
    std::string line;    // line 1, and all of it but its line end
    std::string lineEnd; // "\r\n", "\r", or "" with nothing after it
    bool cut;
    std::size_t shown; // of the cut part
};

// A run takes 80 bytes of a line: 80 is whole, 81 is cut, whatever ends it.
// Colour codes keep what is taken within the caller's row.
TEST_F(QuipReadingTest, ALineIsCutPastItsEightiethByteOnly) {
    const std::string eighty = codedLine(80, 'x');
    const LengthCase cases[] = {
        {"79", codedLine(79, 'x'), "\r\n", false, 0},
        {"80", eighty, "\r\n", false, 0},
        {"80 with a lone CR", eighty, "\r", false, 0},
        {"80 without a line end", eighty, "", false, 0},
        {"81", eighty + "y", "\r\n", true, 1},
        {"81 with a lone CR", eighty + "y", "\r", true, 1},
        {"81 without a line end", eighty + "y", "", true, 1},
        {"160", eighty + std::string(80, 'y'), "\r\n", true, 80},
        {"161", eighty + std::string(81, 'y'), "\r\n", true, 80},
    };
    for (const LengthCase& c : cases) {
        // The line stands last, so that "without a line end" ends the file.
        std::string content = quipLines({}, 99) + c.line + c.lineEnd;
        QuipReading reading = readOf(content);
        ASSERT_EQ(reading.state, QuipFileState::read) << c.name;
        std::vector<const QuipFinding*> longLines;
        for (const QuipFinding& finding : reading.findings) {
            if (finding.kind == QuipFindingKind::longLine) {
                longLines.push_back(&finding);
            }
        }
        ASSERT_EQ(longLines.size(), c.cut ? 1u : 0u) << c.name;
        EXPECT_EQ(reading.findings.size(), longLines.size()) << c.name << ": another finding";
        if (c.cut) {
            EXPECT_EQ(longLines[0]->line, 100u) << c.name;
            EXPECT_EQ(longLines[0]->count, c.line.size()) << c.name;
            EXPECT_EQ(text(longLines[0]->excerpt), c.line.substr(80, c.shown)) << c.name;
        }
    }
}

struct FindingCase {
    const char* name;
    std::string content;
    std::vector<QuipFinding> expected; // the numbers that apply, in order
};

void PrintTo(const FindingCase& c, std::ostream* out) {
    *out << c.name;
}

QuipFinding found(QuipFindingKind kind, std::uint64_t line) {
    QuipFinding finding{kind};
    finding.line = line;
    return finding;
}

QuipFinding withColumn(QuipFinding finding, std::uint64_t column, std::uint64_t more = 0) {
    finding.column = column;
    finding.more = more;
    return finding;
}

QuipFinding withCount(QuipFinding finding, std::uint64_t count, const std::string& excerpt = "") {
    finding.count = count;
    finding.excerpt.assign(excerpt.begin(), excerpt.end());
    return finding;
}

QuipFinding control(std::uint64_t line, std::uint8_t byte, std::uint64_t column, std::uint64_t more,
                    std::uint64_t escape, std::uint64_t bell) {
    QuipFinding finding = withColumn(found(QuipFindingKind::controlBytes, line), column, more);
    finding.byte = byte;
    finding.escapeColumn = escape;
    finding.bellColumn = bell;
    return finding;
}

QuipFinding ctrlA(QuipFinding finding, std::uint64_t column) {
    finding.ctrlAColumn = column;
    return finding;
}

QuipFinding lacking(QuipFinding finding, std::uint64_t column, const std::string& character) {
    finding.lackingColumn = column;
    finding.lacking.assign(character.begin(), character.end());
    finding.lackingInFile = true;
    return finding;
}

// A UTF-8 finding in a file whose text a run takes is UTF-8 throughout.
QuipFinding throughout(QuipFinding finding) {
    finding.fileIsUtf8 = true;
    return finding;
}

QuipFinding inCodePage(std::uint64_t line, std::uint64_t column, TextEncoding encoding,
                       const std::string& excerpt, const std::string& meant) {
    QuipFinding finding =
        withCount(withColumn(found(QuipFindingKind::otherCodePage, line), column), 0, excerpt);
    finding.encoding = encoding;
    finding.meant.assign(meant.begin(), meant.end());
    return finding;
}

// A line-end finding in a file with control bytes, which unix2dos skips.
QuipFinding forUnix2dos(QuipFinding finding) {
    finding.unix2dosBinary = true;
    return finding;
}

QuipFinding collectionOf(CollectionFormat format) {
    QuipFinding finding = found(QuipFindingKind::collection, 1);
    finding.format = format;
    return finding;
}

// A file that a run reads as its one line.
QuipFinding shortOfOneLine() {
    QuipFinding finding = withCount(found(QuipFindingKind::shortFile, 2), 1);
    finding.quip = 1;
    return finding;
}

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

std::vector<FindingCase> findingCases() {
    using enum QuipFindingKind;
    QuipFinding twenty = withCount(found(shortFile, 21), 20);
    twenty.quip = 11;
    QuipFinding ninetyNine = withCount(found(shortFile, 100), 99);
    ninetyNine.quip = 50;
    QuipFinding emptySetup = found(emptyLine, 9);
    emptySetup.quip = 5;
    QuipFinding emptyPunch = found(emptyLine, 10);
    emptyPunch.quip = 5;
    return {
        {"Clean", quipLines(), {}},
        {"EscapeAndBell",
         quipLines({{4, "ab\x1B[5m\x07"
                        "c"}}),
         {control(4, 0x1B, 3, 1, 3, 7)}},
        // A tab comes first: the escape and the bell behind it are still
        // named.
        {"TabBeforeEscapeAndBell",
         quipLines({{6, "a\tb\x07\x1B"}}),
         {control(6, '\t', 2, 2, 5, 4)}},
        {"DelAndNul",
         quipLines({{2, std::string("\x7F"
                                    "a\0",
                                    3)}}),
         {control(2, 0x7F, 1, 1, 0, 0)}},
        // Bytes a run cuts are never sent: no finding for them.
        {"EscapePastTheCut",
         quipLines({{3, codedLine(80, 'k') + "\x1B"}}),
         {withCount(found(longLine, 3), 81, "\x1B")}},
        {"Utf8AndAC1Control",
         quipLines({{5, "ab\xC3\xA9 \xC2\x9B"}}),
         {throughout(lacking(withCount(withColumn(found(utf8Text, 5), 3, 1), 0, "\xC3\xA9"), 6,
                             "\xC2\x9B"))}},
        {"LoneLineFeeds",
         quipLines({{7, "one\ntwo\nthree"}}),
         {withColumn(found(loneLineFeed, 7), 4, 1)}},
        {"TwentyLines", quipLines({}, 20), {twenty}},
        // A one-liner: the bulletin shows its setup alone.
        {"EmptyPunchLineUnderASetup", quipLines({{10, ""}}), {}},
        {"EmptySetupLine", quipLines({{9, ""}}), {emptySetup}},
        {"EmptySetupAndPunchLine", quipLines({{9, ""}, {10, ""}}), {emptySetup, emptyPunch}},
        {"LinesAfterTheHundredth",
         quipLines({}, 103) + "\r\n",
         {withCount(found(unusedLines, 101), 103)}},
        {"CtrlZBeforeTheEnd",
         quipLines({}, 99) + "\x1A\r\nquip line 100\r\n",
         {ninetyNine, withCount(found(ctrlZ, 100), 17, "quip line 100")}},
        {"CtrlZAfterTheHundredthLine",
         quipLines() + "\x1A"
                       "more\r\n",
         {}},
        {"MalformedColourCodes",
         quipLines({{8, "@0G@ and @0C@ and @XY@"}}),
         {withColumn(found(malformedColourCode, 8), 1),
          withColumn(found(malformedColourCode, 8), 19)}},
        // The board reads "@0C@", "XY", "@07@": the "@XY@" between the codes
        // is no four bytes it shows.
        {"TwoBytesBetweenTwoColours",
         quipLines({{8, "@0C@XY@07@ and @0C@@XY@"}}),
         {withColumn(found(malformedColourCode, 8), 20)}},
        {"SeventyColumnsFit", quipLines({{7, std::string(70, 'w')}}), {}},
        {"WideLine",
         quipLines({{7, std::string(68, 'a') + "@0C@bcdef"}}),
         {withCount(withColumn(found(wideLine, 7), 75), 73, "def")}},
        {"BoardCodes",
         quipLines({{3, "@0C@hi @USER@ |CL x@y.z @ME@"}}),
         {withColumn(found(malformedColourCode, 3), 25),
          withCount(withColumn(found(boardCode, 3), 8, 1), 0, "@USER@")}},
        {"CtrlA", quipLines({{2, "a\x01Hb"}}), {ctrlA(control(2, 0x01, 2, 0, 0, 0), 2)}},
        {"Utf8ThroughoutWithACharacterCodePage437Lacks",
         quipLines({{5, "caf\xC3\xA9 \xE2\x80\x99"}, {6, "\xC3\xA9"}}),
         {throughout(lacking(withCount(withColumn(found(utf8Text, 5), 4, 1), 0, "\xC3\xA9"), 7,
                             "\xE2\x80\x99")),
          throughout(lacking(withCount(withColumn(found(utf8Text, 6), 1), 0, "\xC3\xA9"), 0, ""))}},
        // Each quip is judged on its own: art whose bytes are no UTF-8 is
        // code page 437, and a UTF-8 pair among code page 437 lines is UTF-8
        // (not UTF-8 throughout, so no iconv of the whole file).
        {"CodePage437ArtAndAUtf8Pair",
         quipLines({{5, "\xDB\xB2\xB1\xB0"}, {9, "caf\xC3\xA9"}}),
         {withCount(withColumn(found(utf8Text, 9), 4), 0, "\xC3\xA9")}},
        // A character that the cut after the 80th byte splits is whole.
        {"Utf8AcrossTheCut",
         quipLines({{4, std::string(79, 'u') + "\xC3\xA9"}, {5, "\xC3\xA9"}}),
         {withCount(found(longLine, 4), 81, "\xA9"),
          withCount(withColumn(found(wideLine, 4), 71), 80, std::string(9, 'u') + "\xC3"),
          throughout(withCount(withColumn(found(utf8Text, 5), 1), 0, "\xC3\xA9"))}},
        // A byte of another code page where a run does not read makes the
        // file no UTF-8 to convert whole: iconv would stop at it.
        {"Utf8AndALatin1BytePastTheCut",
         quipLines({{4, codedLine(80, 'k') + "\xE9"}, {5, "caf\xC3\xA9"}}),
         {withCount(found(longLine, 4), 81, "\xE9"),
          withCount(withColumn(found(utf8Text, 5), 4), 0, "\xC3\xA9")}},
        {"UnixLineEnds",
         withoutCarriageReturns(quipLines({{3, "ab\x1B"
                                               "c"}})),
         {forUnix2dos(found(unixLineEnds, 1)), shortOfOneLine(), control(3, 0x1B, 3, 0, 3, 0)}},
        {"FortuneFile", "a\nb\n%\nc\nd\n%\n", {collectionOf(CollectionFormat::fortune)}},
        {"Paragraphs",
         "s\r\np\r\n\r\ns2\r\np2\r\n\r\n",
         {collectionOf(CollectionFormat::paragraphs)}},
        // Text of another code page, in a quip's line or in both: named with
        // the page and what it says there; code page 437 beside it is not.
        {"Windows1252Quotes",
         quipLines({{3, "Sysops \x84Pullover\x93 \x96 immer?"},
                    {7, "Gr\x81\xE1"
                        "e \xAB"}}),
         {inCodePage(3, 8, TextEncoding::windows1252, "Sysops \x84Pullover\x93 \x96 immer?",
                     "Sysops \"Pullover\" - immer?")}},
        {"Latin2Pair",
         quipLines({{11, "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1"}, {12, "ja\xBC\xF1"}}),
         {inCodePage(11, 3, TextEncoding::latin2, "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1",
                     "Zaz\xA2lc gesla"),
          inCodePage(12, 3, TextEncoding::latin2, "ja\xBC\xF1", "jazn")}},
        // Line 1's byte-order mark is named once, not as UTF-8 text as well.
        {"ByteOrderMark", "\xEF\xBB\xBF" + quipLines(), {withColumn(found(byteOrderMark, 1), 1)}},
        {"ByteOrderMarkBeforeUtf8",
         "\xEF\xBB\xBF" + quipLines({{1, "caf\xC3\xA9"}}),
         {withColumn(found(byteOrderMark, 1), 1),
          throughout(withCount(withColumn(found(utf8Text, 1), 7), 0, "\xC3\xA9"))}},
        // A run reads it as 100 lines: a quip file, whatever its lines say.
        {"PercentLinesOfAHundred", quipLines({{2, "%"}, {3, "%"}}), {}},
    };
}

class QuipFindings : public QuipReadingTest, public ::testing::WithParamInterface<FindingCase> {};

TEST_P(QuipFindings, EachWithItsNumbers) {
    const FindingCase& c = GetParam();
    QuipReading reading = readOf(c.content);
    ASSERT_EQ(reading.state, QuipFileState::read);
    ASSERT_EQ(reading.findings.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        const QuipFinding& got = reading.findings[i];
        const QuipFinding& want = c.expected[i];
        SCOPED_TRACE("finding " + std::to_string(i));
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.line, want.line);
        EXPECT_EQ(got.column, want.column);
        EXPECT_EQ(got.more, want.more);
        EXPECT_EQ(got.quip, want.quip);
        EXPECT_EQ(got.byte, want.byte);
        EXPECT_EQ(got.escapeColumn, want.escapeColumn);
        EXPECT_EQ(got.bellColumn, want.bellColumn);
        EXPECT_EQ(got.ctrlAColumn, want.ctrlAColumn);
        EXPECT_EQ(got.lackingColumn, want.lackingColumn);
        EXPECT_EQ(text(got.lacking), text(want.lacking));
        EXPECT_EQ(got.lackingInFile, want.lackingInFile);
        EXPECT_EQ(got.format, want.format);
        EXPECT_EQ(got.unix2dosBinary, want.unix2dosBinary);
        EXPECT_EQ(got.unix2dosUtf16, want.unix2dosUtf16);
        EXPECT_EQ(got.fileIsUtf8, want.fileIsUtf8);
        EXPECT_EQ(got.encoding, want.encoding);
        EXPECT_EQ(text(got.meant), text(want.meant));
        if (want.kind != QuipFindingKind::malformedColourCode) {
            EXPECT_EQ(got.count, want.count);
            EXPECT_EQ(text(got.excerpt), text(want.excerpt));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, QuipFindings, ::testing::ValuesIn(findingCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(QuipReadingTest, TheShareOfDaysFollowsTheDraw) {
    // Quips 11 to 50 have 79 of the 99 draws; quip 50 alone has 1, any other 2.
    EXPECT_NEAR(readOf(quipLines({}, 20)).findings.at(0).share, 79.0 / 99, 1e-9);
    EXPECT_NEAR(readOf(quipLines({{99, ""}})).findings.at(0).share, 1.0 / 99, 1e-9);
    EXPECT_NEAR(readOf(quipLines({{1, ""}})).findings.at(0).share, 2.0 / 99, 1e-9);
}

// A file of text up to the bound is read; one byte more, and it is not.
TEST_F(QuipReadingTest, TheBoundIsOneMiBOfText) {
    std::string full = quipLines();
    full += std::string(maxWholeFileSize - full.size(), 'x');
    EXPECT_EQ(readOf(full).state, QuipFileState::read);
    EXPECT_EQ(readOf(full + "x").state, QuipFileState::tooLarge);
}

TEST_F(QuipReadingTest, FilesThatAreNotJudged) {
    EXPECT_EQ(readOf(std::string(100, '\0')).state, QuipFileState::binary);
    // Notepad's "Unicode", in either byte order; code page 437 text that
    // begins with the same two bytes is read.
    EXPECT_EQ(readOf(std::string("\xFF\xFEs\0\r\0\n\0", 8)).state, QuipFileState::utf16);
    EXPECT_EQ(readOf(std::string("\xFE\xFF\0s\0\r\0\n", 8)).state, QuipFileState::utf16);
    EXPECT_EQ(readOf("\xFF\xFE" + quipLines()).state, QuipFileState::read);
    QuipReading missing = readQuipFile("NOSUCH.TXT");
    EXPECT_EQ(missing.state, QuipFileState::cannotRead);
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(missing.findings.empty());
}

} // namespace
