// quipz-check as built, on what sysops really have besides quip files:
// collections to import (Debian's fortune files among them), files from
// other folders and from pipes, lines too wide for the caller's row, codes
// a board may run, and the fixes a finding names, run as they stand.

#include "check_findings.h"
#include "e2e_fixture.h"
#include "held_run.h"
#include "packaged_files.h"
#include "quip_lines.h"
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string checkBinary = built.check;
const std::string importBinary = built.import;
const std::string fortunes = "/usr/share/games/fortunes";

// The lines of `text` that end with a line feed.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Lines with line feeds alone.
std::string unixEnds(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// A fortune file of `count` entries of two lines, as Debian's are written.
std::string fortuneFile(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += "setup " + std::to_string(i) + "\npunch " + std::to_string(i) + "\n%\n";
    }
    return text;
}

class CheckTest : public ::testing::Test {
  protected:
    CapturedRun check(const std::string& arguments, const std::string& before = "") {
        return runCapturing(dir.path(), before + programCommand(checkBinary) + " " + arguments);
    }
    ScratchDir dir;
};

struct FindingCase {
    const char* name;
    std::string content;                 // of QUIPZ.TXT
    std::vector<unsigned long> lines;    // of the findings, in order
    std::vector<std::string> says;       // texts the findings hold
    std::vector<std::string> never = {}; // texts they do not hold
};

void PrintTo(const FindingCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<FindingCase> findingCases() {
    const std::string seventy(70, 'w');
    std::string unix;
    for (int line = 1; line <= 100; ++line) {
        unix += "quip line " + std::to_string(line) + "\n";
    }
    return {
        // What a run reads of a file, line by line.
        {"UnixLineEnds",
         unix,
         {1, 2},
         {"no carriage return", "unix2dos QUIPZ.TXT", "ends after line 1", "100.0 % of days"}},
        {"LoneLineFeedInsideALine",
         quipLines({{7, "two\nhalves"}}),
         {7},
         {"line feed without a carriage return at column 4", "unix2dos QUIPZ.TXT"}},
        {"TwentyLines",
         quipLines({}, 20),
         {21},
         {"ends after line 20", "quips 11 to 50", "79.8 % of days"}},
        {"NinetyNineLines",
         quipLines({}, 99),
         {100},
         {"ends after line 99", "quip 50 comes", "1.0 % of days"}},
        {"EmptyFile", "", {1}, {"the file is empty"}},
        // The line end falls across two reads of the file: CR at the end of
        // the first, LF at the start of the second.
        {"LongLineAcrossReads",
         quipLines({{1, codedLine(131071, 'w')}}),
         {1},
         {"line of 131071 bytes", "and 130911 bytes more"}},
        {"LinesAfterTheHundredth", quipLines({}, 103), {101}, {"lines 101 to 103 are never used"}},
        {"OneLineAfterTheHundredth",
         quipLines({}, 101) + "\r\n\r\n",
         {101},
         {"line 101 is never used"}},
        {"LongLine",
         quipLines({{5, codedLine(80, 'k') + "the cut part"}}),
         {5},
         {"line of 92 bytes", "cuts 'the cut part'"}},
        {"EightyOneBytes",
         quipLines({{100, codedLine(80, 'k') + "z"}}),
         {100},
         {"line of 81 bytes: a run takes the first 80 and cuts 'z'"}},
        {"CtrlZBeforeTheEnd",
         quipLines({}, 6) + "\x1A" + quipLines({}, 94),
         {7, 7},
         {"Ctrl-Z ends the text here", "which begin 'quip line 1'", "ends after line 6"}},
        // An empty punch line under a setup is a one-liner's, and no finding.
        {"EmptyLine",
         quipLines({{9, ""}}),
         {9},
         {"empty line: quip 5 has an empty setup line", "2.0 % of days"}},
        {"Utf8Text",
         quipLines({{3, "Caf\xC3\xA9 society"}}),
         {3},
         {"UTF-8 text at column 4", "'é' shows to callers as '├⌐'",
          "iconv -f UTF-8 -t CP437//TRANSLIT QUIPZ.TXT"}},
        {"Tab", quipLines({{4, "a\tb"}}), {4}, {"control byte TAB at column 2"}},
        {"EscapeAndBell",
         quipLines({{4, "\x1B[5m\x07"}}),
         {4},
         {"control byte ESC at column 1 (and 1 more)"}},
        {"Nul", quipLines({{9, std::string("a\0b", 3)}}), {9}, {"control byte NUL at column 2"}},
        {"MalformedColourCode",
         quipLines({{8, "red @0G@ alert"}, {9, "fine @0C@ colour"}}),
         {8},
         {"'@0G@' at column 5 is no colour code"}},
        // A row of the caller's screen has 70 columns from column 11.
        {"WideLine",
         quipLines({{7, seventy + "wrap"}, {8, "@0C@" + seventy + "@07@"}}),
         {7},
         {"QUIPZ.TXT:7: line of 74 columns, wider than the 70 that fit the caller's row from "
          "column 11:",
          "'wrap' shows on a row of its own"}},
        {"WideLineWithCodesBetween",
         quipLines({{3, std::string(68, 'a') + "@0C@bcdef"}}),
         {3},
         {"line of 73 columns", "'def' shows on a row of its own"}},
        // The codes a board may run.
        {"AtCodes",
         quipLines({{3, "Hello @USER@, read @INCLUDE:C:\\PCB\\GEN\\NEWS@"}}),
         {3},
         {"QUIPZ.TXT:3: '@USER@' at column 7 (and 1 more) is a code, but no colour code, "
          "@CLS@ or @PAUSE@: a board may run it"}},
        {"PipeCodes",
         quipLines({{4, "|CL|12Red alert"}, {5, "and |PA pause"}}),
         {4, 5},
         {"QUIPZ.TXT:4: pipe code '|CL' at column 1 (and 1 more): a board that reads pipe codes",
          "QUIPZ.TXT:5: pipe code '|PA' at column 5:"}},
        {"CtrlACode",
         quipLines({{6, "bold \x01Hface"}}),
         {6},
         {"control byte SOH at column 6",
          "the Ctrl-A (SOH) at column 6 starts a Ctrl-A code, which a board may run"}},
        {"EscapeAmongCodes",
         quipLines({{9, "@BEEP@ \x1B[2J"}}),
         {9, 9},
         {"the escape (ESC) at column 8 starts a command to the caller's terminal",
          "'@BEEP@' at column 1 is a code"}},
        // A character that code page 437 lacks: the import transliterates it.
        {"CharacterCodePage437Lacks",
         quipLines({{3, "caf\xC3\xA9 \xE2\x80\x9C"
                        "fine\xE2\x80\x9D"},
                    {8, "na\xC3\xAFve"}}),
         {3, 8},
         {"QUIPZ.TXT:3: UTF-8 text at column 4: 'é' shows to callers as '├⌐' (and 2 more)",
          "which lacks '“' (U+201C) at column 7", "QUIPZ.TXT:8: UTF-8 text at column 3",
          "and other lines hold characters it lacks",
          "make the file anew with: quipz-import -o NEW QUIPZ.TXT, then put NEW in its place"},
         {"iconv"}},
        // A pair typed in UTF-8 into a code page 437 file, as a sysop adds
        // one from a UTF-8 terminal: each quip is judged on its own.
        {"Utf8PairInACodePage437File",
         quipLines({{5, "\xC9\xCD\xBB \x82t\x82"},
                    {99, "Caf\xC3\xA9 cr\xC3\xA8me?"},
                    {100, "Na\xC3\xAFve."}}),
         {99, 100},
         {"QUIPZ.TXT:99: UTF-8 text at column 4: 'é' shows to callers as '├⌐' (and 1 more)",
          "QUIPZ.TXT:100: UTF-8 text at column 3",
          "make the file anew with: quipz-import -o NEW QUIPZ.TXT, then put NEW in its place"},
         {"iconv"}},
        // Text of another code page, named with the command that reads it.
        {"Windows1252",
         quipLines({{3, "Sysops \x84Pullover\x93 \x96 immer?"},
                    {4, "Gr\xFC\xDF"
                        "e aus K\xF6ln"}}),
         {3, 4},
         {"QUIPZ.TXT:3: text in cp1252, not code page 437, at column 8: callers see "
          "'Sysops äPulloverô û immer?' for 'Sysops \"Pullover\" - immer?'; make the file anew "
          "with: quipz-import --encoding cp1252 -o NEW QUIPZ.TXT, then put NEW in its place",
          "QUIPZ.TXT:4: text in cp1252"}},
        // One command for the file, as the import reads it whole: a quip of
        // letters Latin-1 writes alike is named with the file's cp1252, whose
        // import reads it right, where latin1's would lose the quotes.
        {"Latin1LettersInAWindows1252File",
         quipLines({{3, "Sysops \x84Pullover\x93 \x96 immer?"},
                    {4, "Gr\xFC\xDF"
                        "e aus K\xF6ln"},
                    {5, "Caf\xE9 cr\xE8me"},
                    {6, "d\xE9j\xE0 vu"}}),
         {3, 4, 5, 6},
         {"QUIPZ.TXT:5: text in cp1252, not code page 437, at column 4: callers see 'CafΘ "
          "crΦme' for 'Café crème'; make the file anew with: quipz-import --encoding cp1252 "
          "-o NEW QUIPZ.TXT",
          "QUIPZ.TXT:6: text in cp1252"},
         {"latin1"}},
        {"Latin1",
         quipLines({{5, "Caf\xE9 cr\xE8me"}, {6, "d\xE9j\xE0 vu"}}),
         {5, 6},
         {"QUIPZ.TXT:5: text in latin1, not code page 437, at column 4: callers see 'CafΘ "
          "crΦme' for 'Café crème'",
          "quipz-import --encoding latin1 -o NEW QUIPZ.TXT"}},
        {"Latin2",
         quipLines({{7, "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1"}, {8, "ja\xBC\xF1"}}),
         {7, 8},
         {"QUIPZ.TXT:7: text in iso-8859-2, not code page 437, at column 3",
          "quipz-import --encoding iso-8859-2 -o NEW QUIPZ.TXT"}},
        // A UTF-8 byte-order mark is named once, not as UTF-8 text too.
        {"ByteOrderMark",
         "\xEF\xBB\xBF" + quipLines(),
         {1},
         {"QUIPZ.TXT:1: a UTF-8 byte-order mark begins the file: callers see '∩╗┐' before line "
          "1; remove it with: sed -i '1s/^\\xEF\\xBB\\xBF//' QUIPZ.TXT"},
         {"UTF-8 text"}},
        // Code page 437 art whose bytes form UTF-8 characters here and
        // there, in a quip that is not UTF-8 throughout, is code page 437.
        {"CodePage437ArtBesideAWideLine",
         quipLines({{4, "\xDB\xB2\xB1\xB0 art"}, {5, "\xC9\xBB \x82"}, {6, seventy + "!"}}),
         {6},
         {"line of 71 columns"},
         {"UTF-8"}},
        // Unix line ends: each line's findings as it reads once fixed,
        // columns from its start.
        {"UnixLineEndsAndTheLinesFindings",
         unixEnds(quipLines({{3, "two caf\xC3\xA9"}, {5, "x\x1B[5my"}, {6, seventy + "++"}})),
         {1, 2, 3, 5, 6},
         {"QUIPZ.TXT:1: no carriage return", "QUIPZ.TXT:3: UTF-8 text at column 8",
          "QUIPZ.TXT:5: control byte ESC at column 2", "QUIPZ.TXT:6: line of 72 columns",
          // unix2dos leaves a file with an escape as it is, unless forced.
          "fix it with: unix2dos -f QUIPZ.TXT (or: sed -i 's/\\r*$/\\r/' QUIPZ.TXT)"}},
        {"UnixLineEndsAndACtrlZAtTheEnd",
         unixEnds(quipLines()) + "\x1A",
         {1, 2},
         {"fix it with: unix2dos -f QUIPZ.TXT"}},
        // What unix2dos would read as UTF-16 and convert.
        {"UnixLineEndsAfterBytesLikeUtf16",
         "\xFF\xFE" + unixEnds(quipLines()),
         {1, 2},
         {"fix it with: sed -i 's/\\r*$/\\r/' QUIPZ.TXT"},
         {"unix2dos"}},
        // Collections: named once, as quipz-import reads them.
        {"FortuneFile",
         fortuneFile(80),
         {1},
         {"QUIPZ.TXT:1: a fortune file: lines between % lines are entries",
          "keep it under another name, such as quips.txt, since quipz-import writes QUIPZ.TXT"},
         {"never used", "unix2dos", "sed -i"}},
        {"ParagraphsWithCrLf",
         "setup 1\r\npunch 1\r\n\r\nsetup 2\r\npunch 2\r\n\r\nsetup 3\r\npunch 3\r\n",
         {1},
         {"QUIPZ.TXT:1: a file of paragraphs: paragraphs between empty lines are entries"},
         {"ends after line"}},
    };
}

class CheckFinds : public CheckTest, public ::testing::WithParamInterface<FindingCase> {};

TEST_P(CheckFinds, EachOnItsLineWithItsFix) {
    const FindingCase& c = GetParam();
    writeFile("QUIPZ.TXT", c.content);
    const std::vector<std::string> before = entries();
    CapturedRun result = check("");
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(findingLines(result.errors, "QUIPZ.TXT"), c.lines) << result.errors;
    for (const std::string& text : c.says) {
        EXPECT_NE(result.errors.find(text), std::string::npos) << text << "\n" << result.errors;
    }
    for (const std::string& text : c.never) {
        EXPECT_EQ(result.errors.find(text), std::string::npos) << text << "\n" << result.errors;
    }
    EXPECT_EQ(readText("QUIPZ.TXT"), c.content);
    EXPECT_EQ(entries(), before);

    CapturedRun quiet = check("--quiet");
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.output + quiet.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Files, CheckFinds, ::testing::ValuesIn(findingCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// No false alarm: an e-mail address, codes of the bulletin's own, a line of
// 70 columns and codes, a "%" that is a quip's line in a file a run reads as
// 100 lines, code page 437 art, a board's own quip file.
TEST_F(CheckTest, WhatIsNoFindingGivesStatus0) {
    const std::string files[] = {
        quipLines({{1, "write to sysop@example.org or a@b.c"}, {2, "50% off | 3 for 2"}}),
        quipLines({{1, "@CLS@@0C@red@07@ and @PAUSE@"}, {2, "@0C@" + std::string(70, 'c')}}),
        quipLines({{2, "%"}, {3, "%"}}),
        quipLines({{1, "\xDB\xDB\xB2\xB1\xB0"}, {2, "\xC9\xCD\xBB \xC8\xCD\xBC"}}),
        // Code page 437's letters, one half, box drawing beside words.
        quipLines({{1, "Gr\x81\xE1"
                       "e aus K\x94ln \xAB \xBA"
                       "Hallo\xBA"},
                   {2, "\xA8"
                       "D\xA2nde est\xA0? Caf\x82 20\xF8"
                       "C"}}),
    };
    for (const std::string& file : files) {
        writeFile("QUIPZ.TXT", file);
        CapturedRun result = check("");
        EXPECT_EQ(result.status, 0) << file << result.errors;
        EXPECT_EQ(result.output + result.errors, "") << file;
    }
}

struct PlaceCase {
    const char* name;
    std::string file; // made in the scratch folder
    std::string content;
    std::string arguments; // to the check
    std::string shown;     // before ":LINE:"
    std::vector<std::string> says;
    std::vector<std::string> never;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

// Editing in place is for the display folder's files; a file of another
// folder, such as a packaged collection, or standard input, is imported.
std::vector<PlaceCase> placeCases() {
    const std::vector<std::string> inPlace = {"sed -i", "unix2dos", "iconv", "in its place"};
    const std::string utf8 = quipLines({{1, "caf\xC3\xA9"}});
    return {
        {"FortuneFileElsewhere",
         "collections/fun",
         fortuneFile(3),
         "collections/fun",
         "collections/fun",
         {"collections/fun:1: a fortune file: lines between % lines are entries; make a quip "
          "file from it with: quipz-import collections/fun"},
         inPlace},
        {"UnixLineEndsElsewhere",
         "collections/quips.txt",
         unixEnds(quipLines()),
         "collections/quips.txt",
         "collections/quips.txt",
         {"make a quip file from it with: quipz-import collections/quips.txt"},
         inPlace},
        {"Utf8Elsewhere",
         "collections/quips.txt",
         utf8,
         "collections/quips.txt",
         "collections/quips.txt",
         {"UTF-8 text at column 4",
          "make a quip file from it with: quipz-import collections/quips.txt, which converts it"},
         inPlace},
        {"FortuneFileInTheDisplayFolder",
         "fun.txt",
         fortuneFile(3),
         "fun.txt",
         "fun.txt",
         {"make a quip file from it with: quipz-import fun.txt"},
         {"another name"}},
        {"TheDisplayFolderNamedWithItsPath",
         "quips.txt",
         unixEnds(quipLines()),
         "./quips.txt",
         "./quips.txt",
         {"fix it with: unix2dos ./quips.txt"},
         {"quipz-import"}},
        {"AQuipFileInAnotherFolder",
         "board/quipz.txt",
         utf8,
         "board/QUIPZ.TXT",
         "board/quipz.txt",
         {"iconv -f UTF-8 -t CP437//TRANSLIT board/quipz.txt >NEW"},
         {"quipz-import"}},
        {"StandardInput",
         "piped",
         fortuneFile(3),
         "- <piped",
         "(standard input)",
         {"(standard input):1: a fortune file", "with: quipz-import -"},
         inPlace},
        {"UnixLineEndsFromStandardInput",
         "piped",
         unixEnds(utf8),
         "- <piped",
         "(standard input)",
         {"(standard input):1: no carriage return", "make a quip file from it with: quipz-import -",
          "(standard input):1: UTF-8 text at column 4"},
         inPlace},
    };
}

class CheckPlaces : public CheckTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(CheckPlaces, NameTheFixThatSuitsThem) {
    const PlaceCase& c = GetParam();
    std::filesystem::path file(c.file);
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path());
    }
    writeFile(c.file, c.content);
    CapturedRun result = check(c.arguments);
    EXPECT_EQ(result.status, 1) << result.errors;
    for (const std::string& line : linesOf(result.errors)) {
        EXPECT_EQ(line.rfind(c.shown + ":", 0), 0u) << line;
    }
    for (const std::string& text : c.says) {
        EXPECT_NE(result.errors.find(text), std::string::npos) << text << "\n" << result.errors;
    }
    for (const std::string& text : c.never) {
        EXPECT_EQ(result.errors.find(text), std::string::npos) << text << "\n" << result.errors;
    }
    EXPECT_EQ(readText(c.file), c.content);
}

INSTANTIATE_TEST_SUITE_P(Files, CheckPlaces, ::testing::ValuesIn(placeCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Every one of Debian's fortune files, which no one here wrote, is named a
// fortune file to import, and nothing in the packaged file is to be edited.
TEST_F(CheckTest, DebiansFortuneFilesAreNamedAsSuch) {
    // The collections of the packages the test command installs, not the
    // whole folder: other packages (other languages' collections, in
    // folders of their own) may share it on a sysop's machine.
    std::vector<std::string> names;
    for (const std::string& name : packagedFiles(QUIPZ_FORTUNE_PACKAGES, fortunes)) {
        if (!name.ends_with(".dat")) {
            names.push_back(name);
        }
    }
    ASSERT_GT(names.size(), 20u) << "Debian's fortune collections are not installed";
    for (const std::string& name : names) {
        CapturedRun result = check(shellQuoted(name));
        EXPECT_EQ(result.status, 1) << name << ": " << result.errors;
        EXPECT_EQ(result.errors, name +
                                     ":1: a fortune file: lines between % lines are entries; "
                                     "make a quip file from it with: quipz-import " +
                                     name + "\n");
    }
    CapturedRun piped = check("-", "cat " + shellQuoted(fortunes + "/fortunes") + " | ");
    EXPECT_EQ(piped.status, 1) << piped.errors;
    EXPECT_EQ(piped.errors, "(standard input):1: a fortune file: lines between % lines are "
                            "entries; make a quip file from it with: quipz-import -\n");
}

// A pipe and a FIFO are read once and judged as the file they carry; the
// same bytes as a file give the same findings.
TEST_F(CheckTest, PipesAndFifosAreReadOnce) {
    const std::string clean = quipLines();
    const std::string faulty = quipLines({{3, "x\x07y"}}, 90);
    writeFile("clean", clean);
    writeFile("faulty", faulty);
    struct Case {
        const char* arguments;
        const char* before;
        int status;
        std::string errors;
    };
    auto findings = [](const std::string& name) {
        return name +
               ":3: control byte BEL at column 2: the board passes it to callers as it is; the "
               "bell (BEL) at column 2 rings the caller's bell\n" +
               name +
               ":91: the file ends after line 90, short of the 100 a run reads: quips 46 to 50 "
               "come out with an empty setup or punch line, on about 9.1 % of days\n";
    };
    const Case cases[] = {
        {"-", "cat clean | ", 0, ""},
        {"- <faulty", "", 1, findings("(standard input)")},
        {"-", "cat faulty | ", 1, findings("(standard input)")},
        {"/dev/stdin", "cat clean | ", 0, ""},
        {"/dev/stdin", "cat faulty | ", 1, findings("/dev/stdin")},
        {"faulty", "", 1, findings("faulty")},
        {"fifo", "mkfifo fifo && (cat faulty >fifo &) && ", 1, findings("fifo")},
        {"-", "yes quip line | ", 2,
         "quipz-check: (standard input): larger than 1 MiB, which no "
         "quip file is: not checked\n"},
        // Standard input that cannot be read: no code of a run's, which
        // never reads it.
        {"- </", "", 2, "quipz-check: (standard input): Is a directory\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("fifo");
        CapturedRun result = check(c.arguments, c.before);
        EXPECT_EQ(result.status, c.status) << c.before << c.arguments << ": " << result.errors;
        EXPECT_EQ(result.errors, c.errors) << c.before << c.arguments;
        EXPECT_EQ(result.output, "");
    }
}

// A writer that comes, writes and goes while the reader is between its open
// and its first read has left its bytes in the FIFO: they are read, and the
// reader does not wait for a second writer that never comes.
TEST_F(CheckTest, AFifoWriterGoneBeforeTheReadIsRead) {
    const std::string folder = dir.path() + "/held";
    std::filesystem::create_directory(folder);
    writeFile("held/faulty", quipLines({{3, "x\x07y"}}, 90));
    ASSERT_EQ(runCapturing(folder, "mkfifo fifo").status, 0);
    HeldRun reader(folder, "", "openat", programCommand(checkBinary) + " fifo", "fifo");
    ASSERT_TRUE(reader.held());
    EXPECT_EQ(runCapturing(folder, "cat faulty >fifo").status, 0);
    EXPECT_EQ(reader.finish(), 1);
}

// The text between `from` and the first `to` after it, on its line.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    std::size_t start = text.find(from);
    if (start == std::string::npos) {
        return "";
    }
    start += from.size();
    std::size_t end = text.find(to, start);
    return end == std::string::npos || text.find('\n', start) < end
               ? ""
               : text.substr(start, end - start);
}

RunResult runShell(const std::string& folder, const std::string& command) {
    return runInDirectory(folder, "exec bash -c " + shellQuoted(command));
}

// `command`, a command line of quipz-import's, with the import as built
// (under the emulator of a cross build) in its place.
std::string asBuilt(const std::string& command) {
    const std::string name = "quipz-import ";
    EXPECT_EQ(command.rfind(name, 0), 0u) << command;
    return programCommand(importBinary) + " " + command.substr(name.size());
}

// The import a finding names, run as it stands: the file it makes is one the
// check finds clean.
TEST_F(CheckTest, TheImportAFindingNamesMakesAFileTheCheckFindsClean) {
    // A collection elsewhere, imported into the display folder.
    std::filesystem::create_directory("collections");
    writeFile("collections/fun", fortuneFile(60));
    CapturedRun fortune = check("collections/fun");
    std::string import = between(fortune.errors, "with: ", "\n");
    ASSERT_EQ(import, "quipz-import collections/fun") << fortune.errors;
    ASSERT_EQ(runShell(dir.path(), asBuilt(import)).status, 0) << import;
    EXPECT_EQ(check("").status, 0);

    // Characters code page 437 lacks, in the display folder's own file.
    writeFile("QUIPZ.TXT", quipLines({{3, "it\xE2\x80\x99s \xE2\x80\x9C"
                                          "fine\xE2\x80\x9D \xE2\x80\x94 "
                                          "na\xC3\xAFve"}}));
    CapturedRun lacking = check("");
    std::string anew = between(lacking.errors, "make the file anew with: ", ", then put NEW");
    ASSERT_EQ(anew, "quipz-import -o NEW QUIPZ.TXT") << lacking.errors;
    ASSERT_EQ(runShell(dir.path(), asBuilt(anew)).status, 0) << anew;
    EXPECT_NE(readText("NEW").find("it's \"fine\" - na\x8Bve\r\n"), std::string::npos)
        << readText("NEW");
    EXPECT_EQ(check("NEW").status, 0);
}

// The commands the findings of text in another encoding name, run as they
// stand: the file they make is one the check finds clean, its text right.
TEST_F(CheckTest, TheEncodingFixesMakeAFileTheCheckFindsClean) {
    struct Fix {
        const char* name;
        std::string content;
        const char* before; // the command comes after it
        const char* after;  // and before it
        std::string text;   // the new file holds it
    };
    // Notepad's "Unicode", and the same without its mark as cmd /u writes
    // it: "ü" and "ß" as UTF-16 units, not as the UTF-8 bytes of the line.
    const std::string notepad = [] {
        std::string wide = "\xFF\xFE";
        for (char c : quipLines({{1, "Gr\xC3\xBC\xC3\x9F"
                                     "e"}})) {
            wide += std::string{c, '\0'};
        }
        std::size_t at = wide.find(std::string("\xC3\0\xBC\0\xC3\0\x9F\0", 8));
        return wide.replace(at, 8, std::string("\xFC\0\xDF\0", 4));
    }();
    const Fix fixes[] = {
        {"Utf8Pair",
         quipLines({{5, "\x82t\x82"}, {99, "Caf\xC3\xA9 cr\xC3\xA8me?"}, {100, "Na\xC3\xAFve."}}),
         "make the file anew with: ", ", then put NEW", "Caf\x82 cr\x8Ame?\r\nNa\x8Bve.\r\n"},
        {"Windows1252",
         quipLines({{3, "Sysops \x84Pullover\x93 \x96 immer?"},
                    {4, "Gr\xFC\xDF"
                        "e aus K\xF6ln"}}),
         "make the file anew with: ", ", then put NEW",
         "Sysops \"Pullover\" - immer?\r\nGr\x81\xE1"
         "e aus K\x94ln\r\n"},
        {"Utf16", notepad, "make a quip file of it with: ", ", then put NEW",
         "Gr\x81\xE1"
         "e\r\n"},
        {"Utf16WithoutItsMark", notepad.substr(2),
         "make a quip file of it with: ", ", then put NEW",
         "Gr\x81\xE1"
         "e\r\n"},
    };
    for (const Fix& fix : fixes) {
        writeFile("QUIPZ.TXT", fix.content);
        CapturedRun found = check("");
        EXPECT_NE(found.status, 0) << fix.name;
        std::string command = between(found.errors, fix.before, fix.after);
        ASSERT_EQ(command.rfind("quipz-import ", 0), 0u) << fix.name << ": " << found.errors;
        ASSERT_EQ(runShell(dir.path(), asBuilt(command)).status, 0) << command;
        EXPECT_NE(readText("NEW").find(fix.text), std::string::npos) << fix.name;
        CapturedRun again = check("NEW");
        EXPECT_EQ(again.status, 0) << fix.name << ": " << again.errors;
        std::filesystem::remove("NEW");
    }
    // The byte-order mark's fix, a sed line, as it stands.
    writeFile("QUIPZ.TXT", "\xEF\xBB\xBF" + quipLines());
    std::string sed = between(check("").errors, "remove it with: ", "\n");
    ASSERT_EQ(runShell(dir.path(), sed).status, 0) << sed;
    EXPECT_EQ(readText("QUIPZ.TXT"), quipLines());
}

// unix2dos leaves a file with control bytes as it is, status 0, unless
// forced: the finding forces it there, and the fix it names works.
TEST_F(CheckTest, TheLineEndFixWorksOnAFileWithControlBytes) {
    const std::string content = quipLines({{4, "beep\x07"}, {9, "x\x1Ay"}});
    writeFile("QUIPZ.TXT", unixEnds(content));
    CapturedRun result = check("");
    std::string fix = between(result.errors, "fix it with: ", " (or: ");
    ASSERT_EQ(fix, "unix2dos -f QUIPZ.TXT") << result.errors;
    ASSERT_EQ(runShell(dir.path(), fix + " 2>/dev/null").status, 0) << fix;
    EXPECT_EQ(readText("QUIPZ.TXT"), content);
}

} // namespace
