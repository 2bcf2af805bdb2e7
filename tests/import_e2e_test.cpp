// quipz-import as built, run in scratch directories: what it makes of each
// kind of source, the file it writes and where, the local date, and every
// way it fails, with the old QUIPZ.TXT left as it was. The real collections
// and the conversion of each character are import_collection_test.py's.

#include "e2e_fixture.h"
#include "quip_lines.h"
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const std::string importBinary = built.import;
const std::string checkBinary = built.check;
const std::string sampleQuips = built.sampleQuips;

#ifdef __SANITIZE_ADDRESS__
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

using Pair = std::pair<std::string, std::string>;

// The pairs of a day's file, after checking that it is one: 100 lines, each
// ended by CR LF, of at most 80 bytes and no control byte, none empty but a
// one-liner's punch line.
std::vector<Pair> pairsOf(const std::string& file) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(file.substr(at, end - at));
    }
    EXPECT_EQ(at, file.size()) << "the file does not end with CR LF";
    EXPECT_EQ(lines.size(), 100u);
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        pairs.emplace_back(lines[i], lines[i + 1]);
    }
    for (const Pair& pair : pairs) {
        EXPECT_FALSE(pair.first.empty()) << pair.second;
    }
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
            auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F || byte == 0xFF;
        })) << line;
    }
    return pairs;
}

std::set<Pair> setOf(const std::vector<Pair>& pairs) {
    return {pairs.begin(), pairs.end()};
}

class ImportTest : public ::testing::Test {
  protected:
    /// Runs the import with `arguments`, behind the command `wrapper` (as
    /// strace or faketime) if one is given.
    CapturedRun run(const std::string& arguments, const std::string& wrapper = "") {
        return runCapturing(dir.path(), "exec " + wrapper + " " + programCommand(importBinary) +
                                            " " + arguments);
    }
    CapturedRun check(const std::string& file) {
        return runCapturing(dir.path(),
                            "exec " + programCommand(checkBinary) + " " + shellQuoted(file));
    }
    ScratchDir dir;
};

struct SourceCase {
    const char* name;
    std::string content;
    std::string options;           // besides --date and -o -
    std::set<Pair> quips;          // what the day's file holds
    std::vector<std::string> says; // texts of --verbose's report
};

void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<SourceCase> sourceCases() {
    const std::string longLine(300000, 'w'); // across several of the reads
    return {
        // Two lines as typed; a one-liner, three short lines and a title
        // with its text laid out.
        {"FortuneFile",
         "one line only\n%\nsetup one\npunch one\n%\n\n  setup two\npunch two  \n\n%\n"
         "three\nlines\nhere\n%\nsetup\n\nempty between\n% \nsetup three\npunch three",
         "",
         {{"one line only", ""},
          {"setup one", "punch one"},
          {"  setup two", "punch two"},
          {"three", "lines here"},
          {"setup", "empty between"},
          {"setup three", "punch three"}},
         {"read as a fortune file in utf-8: 6 entries, 6 usable (3 as typed, 3 laid out)",
          "6 entries read, 6 usable (3 as typed, 3 laid out), 0 skipped"}},
        {"ParagraphsWithCrLf",
         "setup one\r\npunch one\r\n\r\nsetup two\r\npunch two\r\n\r\n\r\nalone\r\n",
         "",
         {{"setup one", "punch one"}, {"setup two", "punch two"}, {"alone", ""}},
         {"read as paragraphs in utf-8: 3 entries, 3 usable (2 as typed, 1 laid out)"}},
        // What is not laid out anew, each with its reason.
        {"TablesArtAndLongText",
         "Speed     Modem\n300       Bell 103\n2400      V.22bis\n%\n  /\\_/\\\n ( o.o )\n"
         "  > ^ <\n%\n" +
             [] {
                 std::string line;
                 for (int word = 0; word < 14; ++word) {
                     line += "word ";
                 }
                 return line + "\n" + line + "\n" + line;
             }() +
             "\n%\nshort\none\nhere\n",
         "",
         {{"short", "one here"}},
         {"src:1: skipped: laid out by its blanks", "src:5: skipped: drawn",
          "src:9: skipped: too long for two lines of 70 columns",
          "4 entries read, 1 usable (0 as typed, 1 laid out), 3 skipped: 1 too long for two "
          "lines, 1 laid out by blanks, 1 drawn"}},
        // One empty line among a hundred is a hole in a quip file's pairs,
        // not a paragraph's end.
        {"QuipFileWithAHole",
         [] {
             std::string lines;
             for (int line = 1; line <= 20; ++line) {
                 lines += (line == 6 ? "" : "line " + std::to_string(line)) + "\r\n";
             }
             return lines;
         }(),
         "",
         {{"line 1", "line 2"},
          {"line 3", "line 4"},
          {"line 7", "line 8"},
          {"line 9", "line 10"},
          {"line 11", "line 12"},
          {"line 13", "line 14"},
          {"line 15", "line 16"},
          {"line 17", "line 18"},
          {"line 19", "line 20"}},
         {"src:6: skipped: an empty line", "read as a quip file in utf-8: 10 entries, 9 usable"}},
        {"LoneCarriageReturns",
         "setup\rpunch\rsecond\rpair\r",
         "",
         {{"setup", "punch"}, {"second", "pair"}},
         {}},
        {"ByteOrderMark", "\xEF\xBB\xBFsetup\npunch\n", "", {{"setup", "punch"}}, {"in utf-8"}},
        // Not UTF-8 throughout: code page 437 as it is, but the no-break
        // space 0xFF, which becomes a blank.
        {"CodePage437",
         "Caf\x82 \xB0\xB1\xB2\xFFok\r\n\xAB of \xE3\r\n",
         "",
         {{"Caf\x82 \xB0\xB1\xB2 ok", "\xAB of \xE3"}},
         {"read as a quip file in cp437"}},
        {"Latin1Named",
         "Caf\xE9 \xA3\r\n\xBD \xA0x\r\n",
         "--encoding latin1",
         {{"Caf\x82 \x9C", "\xAB  x"}},
         {"in latin1"}},
        {"TabsToMultiplesOfEight",
         "a\tb\tc\r\n\tpunch\r\n",
         "",
         {{"a       b       c", "        punch"}},
         {}},
        {"EscapeAndBackspace",
         "\x1B[5mblink\r\nx\r\nbold\bB\r\ny\r\nfine\r\nline\r\n",
         "",
         {{"fine", "line"}},
         {"src:1: skipped: control byte 0x1B", "src:3: skipped: control byte 0x08"}},
        {"CtrlZEndsTheText",
         "setup\r\npunch\r\n\x1Anever\r\nread\r\n",
         "",
         {{"setup", "punch"}},
         {"its text ends at the Ctrl-Z in line 3"}},
        {"WidthAndBytes",
         "@0C@" + std::string(70, 'c') + "\r\nfits: codes take no column\r\n" +
             std::string(71, 'w') + "\r\ntoo wide\r\n@0C@@0C@@0C@" + std::string(70, 'b') +
             "\r\nover 80 bytes\r\n",
         "",
         {{"@0C@" + std::string(70, 'c'), "fits: codes take no column"}},
         {"src:3: skipped: a line of 71 columns, wider than 70",
          "src:5: skipped: a line of 82 bytes with its display codes"}},
        {"NarrowWidth",
         "short\r\nlines\r\nlonger one\r\nthan ten\r\n",
         "--width 8",
         {{"short", "lines"}},
         {"src:3: skipped: a line of 10 columns, wider than 8"}},
        {"LongLineAcrossReads",
         "setup\npunch\n\n" + longLine + "\nshort\n",
         "--format paragraphs",
         {{"setup", "punch"}},
         {"src:4: skipped: a line of more than 1024 bytes"}},
        {"Duplicates",
         "same\r\nquip\r\nsame\r\nquip\r\n",
         "",
         {{"same", "quip"}},
         {"src:3: skipped: the same quip as line 1"}},
        {"MalformedColourCode",
         "red @0G@ alert\r\nx\r\nok\r\ny\r\n",
         "",
         {{"ok", "y"}},
         {"src:1: skipped: '@0G@', which the board shows as text"}},
        // Codes that a board may run, besides the bulletin's own; an e-mail
        // address is none.
        {"BoardCodes",
         "hi @USER@\r\nx\r\n|CL clear\r\ny\r\nmail a@b.c\r\n@0C@red @CLS@|40\r\n",
         "",
         {{"mail a@b.c", "@0C@red @CLS@|40"}},
         {"src:1: skipped: '@USER@', a code that a board may run",
          "src:3: skipped: '|CL', a code that a board may run"}},
        // Code page 437 art: an entry whose bytes read as UTF-8 throughout
        // is UTF-8 (here a character code page 437 lacks), one with a byte of
        // no UTF-8 character code page 437.
        // A quip may come first in a day's file, where code page 437's
        // "∩╗┐" would read as UTF-8's byte-order mark.
        {"ByteOrderMarkBytesStartingAQuip",
         "\xB0 shade\r\nok\r\n\xEF\xBB\xBFsetup \x85\r\npunch\r\n",
         "",
         {{"\xB0 shade", "ok"}},
         {"src:3: skipped: '∩╗┐' at its start"}},
        {"ArtThatReadsAsUtf8",
         "\xDB\xB2 block\r\nshade\r\n\xDB\xB2\xB1\xB0 art\r\nok\r\n\xC9\xBB box\r\n\x82 e\r\n",
         "",
         {{"\xDB\xB2\xB1\xB0 art", "ok"}, {"\xC9\xBB box", "\x82 e"}},
         {"src:1: skipped: U+06F2, which code page 437 has no form of",
          "read as a quip file in cp437"}},
        // Without --encoding each entry is judged on its own: a pair typed
        // in UTF-8 into a code page 437 file is converted, an entry of
        // Windows-1252 text named with its page, not written garbled.
        {"EachEntryInItsOwnEncoding",
         "Gr\x81\xE1"
         "e \xAB\r\n\xC9\xCD\xBB box\r\nCaf\xC3\xA9 cr\xC3\xA8me?\r\nNa\xC3\xAFve.\r\n"
         "Sysops \x84Pullover\x93 \x96 immer?\r\nGr\xFC\xDF"
         "e aus K\xF6ln\r\n",
         "",
         {{"Gr\x81\xE1"
           "e \xAB",
           "\xC9\xCD\xBB box"},
          {"Caf\x82 cr\x8Ame?", "Na\x8Bve."}},
         {"src:5: skipped: text in cp1252, not code page 437: callers would see 'Sysops "
          "äPulloverô "
          "û immer?' for 'Sysops \"Pullover\" - immer?'",
          "src: an entry reads as text in cp1252, not in code page 437, and was skipped; "
          "import "
          "it with: quipz-import --date 2027-01-01 --encoding cp1252 src",
          "read as a quip file in cp437: 3 entries, 2 usable (1 of them in utf-8)"}},
        {"Windows1252Named",
         "Sysops \x84Pullover\x93 \x96 immer?\r\nGr\xFC\xDF"
         "e, 5 \x80\r\n",
         "--encoding Windows-1252",
         {{"Sysops \"Pullover\" - immer?", "Gr\x81\xE1"
                                           "e, 5 EUR"}},
         {"in cp1252"}},
        {"Latin2Named",
         "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1\r\nP\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD\r\n",
         "--encoding iso-8859-2",
         {{"Zaz\xA2lc gesla", "Pr\xA1lis zlutoucky"}},
         {"in iso-8859-2"}},
        // Esperanto in Latin-3, as Debian ships its proverbs: named, and
        // read with its letters' plain forms where told.
        {"Latin3Judged",
         "Al la bu\xFEo de \"oni\"\r\nneniu povas ordoni\r\nsetup\r\npunch\r\n",
         "",
         {{"setup", "punch"}},
         {"src: an entry reads as text in iso-8859-3, not in code page 437, and was skipped; "
          "import it with: quipz-import --date 2027-01-01 --encoding iso-8859-3 src"}},
        {"Latin3Named",
         "\xC6u vi \xF8ojas?\r\nJes, anka\xFD mi.\r\n",
         "--encoding Latin3",
         {{"Cu vi gojas?", "Jes, ankau mi."}},
         {"in iso-8859-3"}},
        {"FormatNamed",
         "%\r\n%\r\nnot a\r\nfortune\r\n",
         "--format quipz",
         {{"not a", "fortune"}},
         {"read as a quip file",
          "src:1: skipped: a line of only \"%\", a fortune file's separator"}},
    };
}

class ImportReads : public ImportTest, public ::testing::WithParamInterface<SourceCase> {};

// Every fixture has fewer than 50 usable quips: the file repeats them, every
// one at least once, with a warning.
TEST_P(ImportReads, EachSourceGivesItsQuips) {
    const SourceCase& c = GetParam();
    writeFile("src", c.content);
    CapturedRun result = run("--verbose --date 2027-01-01 -o - " + c.options + " src");
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_EQ(setOf(pairsOf(result.output)), c.quips) << result.errors;
    EXPECT_NE(result.errors.find("usable quip"), std::string::npos) << result.errors;
    for (const std::string& text : c.says) {
        EXPECT_NE(result.errors.find(text), std::string::npos) << text << "\n" << result.errors;
    }
    EXPECT_EQ(readText("src"), c.content);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImportReads, ::testing::ValuesIn(sourceCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Text of another code page is named whether or not --verbose lists the
// entries: with the day's file written from the rest, status 1; with
// nothing else to write, status 2 and nothing written.
TEST_F(ImportTest, TextOfAnotherCodePageIsNamedWithTheCommand) {
    const std::string windows = "Sysops \x84Pullover\x93 \x96 immer?\r\nGr\xFC\xDF"
                                "e aus K\xF6ln\r\n";
    writeFile("mixed", windows + "setup\r\npunch\r\n");
    CapturedRun mixed = run("-o - mixed");
    EXPECT_EQ(mixed.status, 1) << mixed.errors;
    EXPECT_EQ(setOf(pairsOf(mixed.output)), (std::set<Pair>{{"setup", "punch"}}));
    EXPECT_NE(mixed.errors.find("quipz-import: mixed: an entry reads as text in cp1252, not in "
                                "code page 437, and was skipped; import it with: quipz-import "
                                "--encoding cp1252 mixed\n"),
              std::string::npos)
        << mixed.errors;
    // Run as given, the command writes where the run did and as it did,
    // the skipped entry now among the quips.
    std::filesystem::create_directory("board");
    CapturedRun seeded = run("-o board/QUIPZ.TXT --seed 'our board' --date 2027-01-01 mixed");
    const std::string with = "import it with: quipz-import ";
    std::size_t at = seeded.errors.find(with);
    ASSERT_NE(at, std::string::npos) << seeded.errors;
    at += with.size();
    std::string arguments = seeded.errors.substr(at, seeded.errors.find('\n', at) - at);
    EXPECT_EQ(arguments, "-o board/QUIPZ.TXT --seed 'our board' --date 2027-01-01 --encoding "
                         "cp1252 mixed");
    CapturedRun again = run(arguments);
    EXPECT_EQ(again.status, 1) << again.errors;
    EXPECT_EQ(setOf(pairsOf(readText("board/QUIPZ.TXT"))),
              (std::set<Pair>{{"Sysops \"Pullover\" - immer?", "Gr\x81\xE1"
                                                               "e aus K\x94ln"},
                              {"setup", "punch"}}));
    writeFile("only", windows + windows.substr(0, windows.find('\n') + 1) + "again\r\n");
    writeFile("QUIPZ.TXT", readText(sampleQuips));
    CapturedRun only = run("only");
    EXPECT_EQ(only.status, 2) << only.errors;
    EXPECT_NE(only.errors.find("2 entries read as text in cp1252"), std::string::npos)
        << only.errors;
    EXPECT_EQ(readText("QUIPZ.TXT"), readText(sampleQuips));
}

// --format is offered where the format found is the likely cause of no
// usable quip, not where the entries' own text is.
TEST_F(ImportTest, TheFormatHintOnlyWhereTheFormatIsTheLikelyCause) {
    // Stanzas of eight lines: paragraphs, none of two lines.
    std::string poem;
    for (int i = 1; i <= 40; ++i) {
        poem += "line " + std::to_string(i) + " of a poem that goes on and on and on\n" +
                (i % 8 == 0 ? "\n" : "");
    }
    writeFile("poem", poem);
    const std::string long50(50, 'w');
    writeFile("threes", long50 + "\n" + long50 + "\n" + long50 + "\n%\n");
    writeFile("emoji", "\xF0\x9F\x98\x80 smile\nback\n%\n");
    for (const char* source : {"poem", "threes", "emoji"}) {
        CapturedRun result = run(std::string("-o - ") + source);
        EXPECT_EQ(result.status, 2) << source;
        bool offered = result.errors.find("--format") != std::string::npos;
        EXPECT_EQ(offered, std::string(source) == "poem") << source << ": " << result.errors;
        EXPECT_NE(result.errors.find("--verbose what was skipped"), std::string::npos) << source;
    }
}

// 120 quips of a paragraphs file, "setup N" / "punch N".
std::string paragraphs(int count, int from = 1) {
    std::string text;
    for (int i = from; i < from + count; ++i) {
        text += "setup " + std::to_string(i) + "\npunch " + std::to_string(i) + "\n\n";
    }
    return text;
}

TEST_F(ImportTest, ReplacesQuipzTxtWholeKeepingItsModeAndLeavesNothingElse) {
    writeFile("collection", paragraphs(120));
    writeFile("quipz.txt", readText(sampleQuips)); // carried over from DOS in lower case
    chmod("quipz.txt", 0640);
    CapturedRun result = run("collection");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output + result.errors, "");
    EXPECT_EQ(entries(), (std::vector<std::string>{"collection", "quipz.txt"}));
    struct stat status {};
    ASSERT_EQ(stat("quipz.txt", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    std::string written = readText("quipz.txt");
    EXPECT_EQ(setOf(pairsOf(written)).size(), 50u);
    CapturedRun checked = check("quipz.txt");
    EXPECT_EQ(checked.status, 0) << checked.errors;
    EXPECT_EQ(checked.output + checked.errors, "");
    // The same day gives the same bytes, whatever the order of the sources.
    writeFile("first", paragraphs(60));
    writeFile("second", paragraphs(60, 61));
    EXPECT_EQ(run("-o again.txt second first").status, 0);
    EXPECT_EQ(readText("again.txt"), written);
}

// Were the quip of art kept whose bytes read as UTF-8, the day's file of it
// and plain ASCII would read as UTF-8 to the check. The shade alone in the
// entry of three lines makes the source code page 437.
TEST_F(ImportTest, ADayOfArtAndAsciiIsOneTheCheckFindsClean) {
    writeFile("collection",
              "\xDB\xB2\xDB\xB2 block\nand shade\n\n\xB1 three\nline\nentry\n\n" + paragraphs(20));
    CapturedRun result = run("--date 2027-01-01 collection");
    EXPECT_EQ(result.status, 1) << result.errors;
    std::set<Pair> quips = setOf(pairsOf(readText("QUIPZ.TXT")));
    EXPECT_EQ(quips.size(), 21u);
    EXPECT_FALSE(quips.count({"\xDB\xB2\xDB\xB2 block", "and shade"}));
    EXPECT_TRUE(quips.count({"\xB1 three", "line entry"}));
    CapturedRun checked = check("QUIPZ.TXT");
    EXPECT_EQ(checked.status, 0) << checked.errors;
}

TEST_F(ImportTest, SourcesInOtherFoldersAndStandardInput) {
    std::filesystem::create_directories("quips/old");
    std::filesystem::create_directory("board");
    writeFile("quips/old/MORE.TXT", paragraphs(30, 31));
    writeFile("piped", "setup 0\npunch 0\n");
    CapturedRun result = run("-o board/QUIPZ.TXT --date 2027-01-01 - quips/old/more.txt <piped");
    EXPECT_EQ(result.status, 1) << result.errors;
    std::set<Pair> quips = setOf(pairsOf(readText("board/QUIPZ.TXT")));
    EXPECT_EQ(quips.size(), 31u);
    EXPECT_TRUE(quips.count({"setup 0", "punch 0"})) << result.errors;
    EXPECT_TRUE(quips.count({"setup 60", "punch 60"}));
}

// A source that cannot be read among others: the file is made of the rest,
// and the source is named by its own name and reason, even where the fault
// is its folder's, so that of several sources in one folder the sysop knows
// which was lost.
TEST_F(ImportTest, ASourceThatCannotBeReadAmongOthersWarns) {
    writeFile("collection", paragraphs(60));
    writeFile("afile", "");
    std::filesystem::create_directory("real");
    writeFile("real/missing", paragraphs(1));
    struct Lost {
        const char* source;
        const char* setUp;
        std::string says;
    };
    const Lost losts[] = {
        {"missing", "", "missing: No such file or directory"},
        {"nowhere/missing", "",
         "nowhere/missing: its folder cannot be entered: No such file or directory"},
        {"afile/missing", "", "afile/missing: its folder cannot be entered: Not a directory"},
        // Only root can give the link another account, which the run does
        // not trust; the trust's own words say why.
        {"planted/missing", "ln -s real planted && chown -h 4321:4321 planted",
         "planted/missing: its folder cannot be entered: 'planted': a symbolic link made by "
         "account 4321, and a run trusts only its own account's (account 0) and root's: make "
         "the link as account 0, or copy the file in its place"},
    };
    for (const Lost& lost : losts) {
        std::filesystem::remove("QUIPZ.TXT");
        if (*lost.setUp != '\0' &&
            (geteuid() != 0 || runInDirectory(dir.path(), lost.setUp).status != 0)) {
            continue;
        }
        CapturedRun result = run(std::string(lost.source) + " collection");
        EXPECT_EQ(result.status, 1) << lost.source;
        EXPECT_EQ(result.errors, "quipz-import: " + lost.says +
                                     "\nquipz-import: the day's file was written from the "
                                     "other source all the same\n");
        EXPECT_EQ(setOf(pairsOf(readText("QUIPZ.TXT"))).size(), 50u) << lost.source;
    }
}

// A glob of a fortune folder names each file's index (NAME.dat) too, and
// a file that `strfile -x` marked rotated with its UTF-8 twin (NAME.u8, a
// link to it, as fortune packages ship them): the indexes are passed over
// without a word, the rotated file and its twin left out (--verbose says
// so) unless --rotated asks for them, decoded.
TEST_F(ImportTest, AGlobOfAFortuneFolderWithIndexesAndARotatedFile) {
    std::string fortunes, rotated;
    for (int i = 1; i <= 60; ++i) {
        fortunes += "setup " + std::to_string(i) + "\npunch " + std::to_string(i) + "\n%\n";
    }
    writeFile("fortunes", fortunes);
    writeFile("offensive", "Jul qvq gur puvpxra?\nGb trg njnl.\n%\n");
    writeFile("stray-index", "");
    ASSERT_EQ(runInDirectory(dir.path(), "strfile -s fortunes && strfile -s -x offensive && "
                                         "cp offensive.dat stray-index && "
                                         "ln -s offensive offensive.u8")
                  .status,
              0);
    CapturedRun glob = run("-o - *");
    EXPECT_EQ(glob.status, 0) << glob.errors;
    EXPECT_EQ(glob.errors, "");
    EXPECT_EQ(pairsOf(glob.output).size(), 50u);
    CapturedRun verbose = run("--verbose -o /dev/null *");
    EXPECT_NE(verbose.errors.find("quipz-import: offensive: left out, rotated (rot13) as its "
                                  "index offensive.dat says; --rotated imports it, decoded"),
              std::string::npos)
        << verbose.errors;
    EXPECT_NE(verbose.errors.find("quipz-import: offensive.u8: left out, rotated (rot13) as its "
                                  "index offensive.dat says"),
              std::string::npos)
        << verbose.errors;
    EXPECT_EQ(verbose.errors.find("dat:"), std::string::npos) << verbose.errors;
    EXPECT_EQ(verbose.errors.find("stray-index"), std::string::npos) << verbose.errors;
    CapturedRun decoded = run("--rotated -o - offensive offensive.u8");
    EXPECT_EQ(setOf(pairsOf(decoded.output)),
              (std::set<Pair>{{"Why did the chicken?", "To get away."}}));
    EXPECT_EQ(readText("offensive"), "Jul qvq gur puvpxra?\nGb trg njnl.\n%\n");
    CapturedRun only = run("offensive offensive.dat");
    EXPECT_EQ(only.status, 2);
    EXPECT_NE(only.errors.find("only fortune indexes and rotated files (--rotated reads those)"),
              std::string::npos)
        << only.errors;
}

// The day is the local date's, on both sides of the date in UTC: half past
// eleven on 1 January in Los Angeles is 2 January in UTC, half past midnight
// on 2 January in Kiribati is still 1 January there.
TEST_F(ImportTest, TheDayIsTheLocalDate) {
    writeFile("collection", paragraphs(120));
    struct Zone {
        const char* zone;
        const char* localTime; // as faketime reads it, in the zone
        const char* date;
    };
    const Zone zones[] = {{"America/Los_Angeles", "2027-01-01 23:30:00", "2027-01-01"},
                          {"Pacific/Kiritimati", "2027-01-02 00:30:00", "2027-01-02"}};
    for (const Zone& zone : zones) {
        CapturedRun expected = run("-o - --date " + std::string(zone.date) + " collection");
        CapturedRun today =
            run("-o - collection", "env TZ=" + std::string(zone.zone) +
                                       " FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '@" +
                                       zone.localTime + "'");
        EXPECT_EQ(today.status, 0) << zone.zone << ": " << today.errors;
        EXPECT_EQ(today.output, expected.output) << zone.zone;
    }
    EXPECT_NE(run("-o - --date 2027-01-01 collection").output,
              run("-o - --date 2027-01-02 collection").output);
}

TEST_F(ImportTest, AnotherSeedAnotherOrder) {
    writeFile("collection", paragraphs(120));
    CapturedRun standard = run("-o - --date 2027-01-01 collection");
    CapturedRun own = run("-o - --date 2027-01-01 --seed 'our board' collection");
    EXPECT_EQ(own.status, 0);
    EXPECT_NE(setOf(pairsOf(own.output)), setOf(pairsOf(standard.output)));
}

struct Failure {
    const char* name;
    std::string setUp;     // shell commands run first
    std::string arguments; // the import's
    std::string prefix;    // before the import, as strace
    std::string says;      // on standard error
};

// Root reads anything: the unreadable file is tried as nobody, with a copy
// of the program that nobody can reach.
const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

// `full`: a device that takes no byte (fullDeviceIn).
std::vector<Failure> failures(const std::string& full) {
    const std::string faulty = "strace -qq -o /dev/null -e trace=";
    return {
        {"MissingSource", "", "missing", "", "missing: No such file or directory"},
        {"Directory", "mkdir quips", "quips", "", "quips: Is a directory"},
        {"SourceFolderMissing", "", "nowhere/collection", "",
         "nowhere/collection: its folder cannot be entered: No such file or directory"},
        {"SourceFolderIsAFile", "", "collection/fortunes", "",
         "collection/fortunes: its folder cannot be entered: Not a directory"},
        {"UnreadableSource", "cp collection locked; chmod 000 locked", "locked", asNobody,
         "locked: Permission denied"},
        {"BinarySource", "cp " + shellQuoted(importBinary) + " binary", "binary", "",
         "binary: a binary file"},
        {"Utf16WithoutItsMark", "printf 's\\0e\\0t\\0u\\0p\\0\\r\\0\\n\\0' >wide", "wide", "",
         "wide: UTF-16 text without a byte-order mark, as cmd /u writes it, not read as such "
         "unasked; import it with: quipz-import --encoding utf-16 wide"},
        {"ReadFault", "", "collection",
         faulty + "read -e inject=read:error=EIO -P \"$PWD/collection\" ",
         "collection: Input/output error"},
        {"NoUsableQuip", "printf 'one    1\\ntwo    2\\nsix    6\\n%%\\n' >table", "table", "",
         "no usable quip in the sources"},
        // The first write is the new file's; the message after it is let be.
        {"DiskFull", "", "collection", faulty + "write -e inject=write:error=ENOSPC:when=1 ",
         "QUIPZ.TXT: No space left on device"},
        {"RenameFails", "", "collection",
         faulty + "rename,renameat,renameat2 -e inject=rename,renameat,renameat2:error=EIO ",
         "QUIPZ.TXT: Input/output error"},
        {"FullDevice", "", "-o " + full + " collection", "", full + ": No space left on device"},
        {"ReadOnlyOutput", "chmod 444 QUIPZ.TXT", "collection", "", "QUIPZ.TXT: Permission denied"},
        {"OutputIsTheSource", "", "QUIPZ.TXT", "", "the output is the source QUIPZ.TXT"},
        {"OutputIsTheSourceInLowerCase", "", "collection quipz.txt", "",
         "QUIPZ.TXT: the output is the source QUIPZ.TXT"},
        {"OutputLinksToTheSource", "ln -s collection linked", "-o linked collection", "",
         "linked: the output is the source collection"},
        {"OutputIsAHardLinkOfTheSource", "ln collection hard", "-o hard collection", "",
         "hard: the output is the source collection"},
        {"OutputIsStandardInput", "", "- <QUIPZ.TXT", "",
         "QUIPZ.TXT: the output is the source (standard input)"},
        {"FolderMissing", "", "-o nowhere/QUIPZ.TXT collection", "", "nowhere/: No such file"},
        // The bulletin is the run's, whatever the output's slip: its name in
        // any case, in another folder, or through a link.
        {"OutputIsTheBulletin", "", "-o QUIPZ.BBS collection", "",
         "QUIPZ.BBS: the output is the folder's bulletin"},
        {"OutputIsTheBulletinInLowerCase", "", "-o quipz.bbs collection", "",
         "QUIPZ.BBS: the output is the folder's bulletin"},
        {"OutputIsABulletinElsewhere", "mkdir board", "-o board/Quipz.Bbs collection", "",
         "board/Quipz.Bbs: the output is the folder's bulletin"},
        {"OutputLinksToTheBulletin", "ln -s QUIPZ.BBS art", "-o art collection", "",
         "art: the output is the folder's bulletin"},
    };
}

TEST_F(ImportTest, EveryFailureSaysWhyAndLeavesEveryFileAsItWas) {
    const std::string full = fullDeviceIn(dir.path());
    for (const Failure& failure : failures(full)) {
        std::filesystem::remove_all(dir.path() + "/case");
        std::string folder = dir.path() + "/case";
        std::filesystem::create_directory(folder);
        writeFile(folder + "/QUIPZ.TXT", readText(sampleQuips));
        writeFile(folder + "/collection", paragraphs(120));
        writeFile(folder + "/QUIPZ.BBS", "@CLS@ yesterday's bulletin\r\n");
        runInDirectory(folder, failure.setUp);
        const bool nobody = failure.prefix == asNobody;
        const bool copied = nobody && geteuid() == 0;
        std::string prefix = nobody && !copied ? "" : failure.prefix;
        std::string program = importBinary;
        if (copied) {
            std::filesystem::copy_file(importBinary, folder + "/program");
            chmod(dir.path().c_str(), 0755);
            chmod(folder.c_str(), 0755);
            program = "./program";
        }
        std::vector<std::string> before = entries(folder);
        std::map<std::string, std::string> contents;
        for (const char* name : {"QUIPZ.TXT", "collection", "QUIPZ.BBS"}) {
            contents[name] = readText(folder + "/" + name);
        }
        CapturedRun result = runCapturing(folder, "exec " + prefix + programCommand(program) + " " +
                                                      failure.arguments);
        std::filesystem::remove(folder + "/program");
        EXPECT_EQ(result.status, 2) << failure.name << ": " << result.errors;
        EXPECT_EQ(result.output, "") << failure.name;
        EXPECT_EQ(result.errors.rfind("quipz-import: ", 0), 0u) << failure.name;
        EXPECT_NE(result.errors.find(failure.says), std::string::npos)
            << failure.name << ": " << result.errors;
        if (copied) {
            before.erase(std::find(before.begin(), before.end(), "program"));
        }
        EXPECT_EQ(entries(folder), before) << failure.name << ": a file was left or removed";
        for (const auto& [name, content] : contents) {
            EXPECT_EQ(readText(folder + "/" + name), content) << failure.name << ": " << name;
        }
    }
}

// A day of one-liners: each an empty punch line under its setup, which the
// check takes as the one-liner it is.
TEST_F(ImportTest, ADayOfOneLinersIsOneTheCheckFindsClean) {
    std::string fortunes;
    for (int quip = 1; quip <= 60; ++quip) {
        fortunes += "One-liner number " + std::to_string(quip) + ", alone on its line.\n%\n";
    }
    writeFile("fortunes", fortunes);
    CapturedRun result = run("--date 2027-01-01 fortunes");
    EXPECT_EQ(result.status, 0) << result.errors;
    std::vector<Pair> pairs = pairsOf(readText("QUIPZ.TXT"));
    EXPECT_TRUE(std::all_of(pairs.begin(), pairs.end(), [](const Pair& p) {
        return p.first.starts_with("One-liner number ") && p.second.empty();
    }));
    CapturedRun checked = check("QUIPZ.TXT");
    EXPECT_EQ(checked.status, 0) << checked.errors;
    EXPECT_EQ(checked.output + checked.errors, "");
}

// With nothing usable, --verbose sums up all the same, before saying so.
TEST_F(ImportTest, NothingUsableIsSummedUpAllTheSame) {
    writeFile("table", "one    1\ntwo    2\nsix    6\n%\n");
    CapturedRun result = run("--verbose -o - table");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "table:1: skipped: laid out by its blanks (three or more between words), which "
              "joining its lines would undo\n"
              "quipz-import: table: read as a fortune file in utf-8: 1 entries, 0 usable\n"
              "quipz-import: 1 entries read, 0 usable, 1 skipped: 1 laid out by blanks\n"
              "quipz-import: no usable quip in the sources; nothing written\n");
}

// A signal that ends the import while it writes takes its new file away.
TEST_F(ImportTest, ASignalWhileWritingLeavesTheOldFile) {
    writeFile("collection", paragraphs(120));
    writeFile("QUIPZ.TXT", readText(sampleQuips));
    CapturedRun result = run("collection", "strace -qq -o /dev/null -e trace=write -e "
                                           "inject=write:signal=SIGTERM:when=1");
    EXPECT_EQ(result.status, 128 + 15) << result.errors;
    EXPECT_EQ(entries(), (std::vector<std::string>{"QUIPZ.TXT", "collection"}));
    EXPECT_EQ(readText("QUIPZ.TXT"), readText(sampleQuips));
}

// A name planted in a shared folder, escapes and all, and a quip with an
// escape: the messages quote them, and no control byte reaches the terminal.
TEST_F(ImportTest, MessagesQuoteNamesAndSendNoControlByte) {
    const std::string hostile = "x\x1b]0;owned\x07y";
    writeFile(hostile, "\x1b[2Jclear\r\nscreen\r\n\xe2\x98\xba smile\r\nx\r\n");
    CapturedRun result =
        run("--verbose -o - " + shellQuoted(hostile) + " " + shellQuoted(hostile + "-missing"));
    EXPECT_EQ(result.status, 2) << result.errors;
    EXPECT_EQ(result.errors.find_first_of("\x1b\x07"), std::string::npos) << result.errors;
    for (const char* text : {"'x'$'\\033'']0;owned'$'\\a''y':1: skipped: control byte 0x1B",
                             "'x'$'\\033'']0;owned'$'\\a''y':3: skipped: U+263A '\u263A'",
                             "'x'$'\\033'']0;owned'$'\\a''y-missing': No such file"}) {
        EXPECT_NE(result.errors.find(text), std::string::npos) << text << "\n" << result.errors;
    }
}

TEST_F(ImportTest, CommandLineConventions) {
    struct Case {
        const char* arguments;
        int status;
        const char* output; // at its start
        const char* errors; // within
    };
    const Case cases[] = {
        {"--help", 0, "Usage: quipz-import [OPTION]... SOURCE...", ""},
        {"-V", 0, "quipz-import (quipz) ", ""},
        {"", 2, "", "no SOURCE named"},
        {"--frobnicate x", 2, "", "Try 'quipz-import --help'"},
        {"--width 81 x", 2, "", "the width '81' is no number from 1 to 80"},
        {"-w ten x", 2, "", "the width 'ten'"},
        {"--date 2027-02-29 x", 2, "", "the date '2027-02-29' is no day of the calendar"},
        {"--date=27-01-01 x", 2, "", "the date '27-01-01'"},
        {"--format=strfile x", 2, "", "unknown format 'strfile'"},
        {"-e utf16 x", 2, "", "unknown encoding 'utf16'"},
        {"--output", 2, "", "option --output needs an argument"},
    };
    for (const Case& c : cases) {
        CapturedRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments;
        EXPECT_EQ(result.output.rfind(c.output, 0), 0u) << c.arguments << ": " << result.output;
        EXPECT_NE(result.errors.find(c.errors), std::string::npos)
            << c.arguments << ": " << result.errors;
        EXPECT_EQ(entries(), std::vector<std::string>{}) << c.arguments;
    }
}

// A FIFO as the output gets the day's file through: it is looked at (is it
// a source?) without waiting for a writer, which would be the import
// itself.
TEST_F(ImportTest, AFifoAsTheOutputGetsTheDaysFile) {
    writeFile(dir.path() + "/quips.txt", quipLines());
    CapturedRun expected = run("--date 2027-01-01 -o - quips.txt");
    ASSERT_EQ(expected.status, 0) << expected.errors;
    CapturedRun result =
        runCapturing(dir.path(), withFifoReader("out.fifo", "got",
                                                "timeout 30 " + programCommand(importBinary) +
                                                    " --date 2027-01-01 -o out.fifo quips.txt"));
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(readText(dir.path() + "/got"), expected.output);
}

struct EndlessFeed {
    const char* name;
    std::string writer; // shell words that write to standard output without end
};

// A FIFO that the test feeds without end, as another account may plant one
// as a source: the import ends at its bound on the input with status 2 and
// writes nothing, and its memory (the peak resident size, from wait4) stays
// near a small import's with new entries that are none of them usable, in
// ASCII or in UTF-8 (which the source, read whole, may yet prove is not its
// encoding).
TEST_F(ImportTest, AnEndlessFifoEndsAtTheBoundInBoundedMemory) {
    if (underEmulator() || sanitized) {
        GTEST_SKIP() << "the bound is the same code in every build; an emulator or the "
                        "sanitizers (whose quarantine keeps what is freed) take minutes over "
                        "512 MiB, and their memory is not the program's";
    }
    writeFile("quips.txt", quipLines());
    writeFile("QUIPZ.TXT", "yesterday's\r\n");
    CapturedRun small = run("-o /dev/null quips.txt");
    ASSERT_EQ(small.status, 0) << small.errors;
    const EndlessFeed feeds[] = {
        {"entries too wide, each new",
         "awk 'BEGIN { for (i = 0; ; i++) printf \"%080d\\n%080d\\n\\n\", i, i }'"},
        {"entries with UTF-8, each new",
         "awk 'BEGIN { for (i = 0; ; i++) printf \"caf\\303\\251 %d\\n%080d\\n\\n\", i, i }'"},
    };
    for (const EndlessFeed& feed : feeds) {
        std::filesystem::remove("feed");
        ASSERT_EQ(mkfifo("feed", 0600), 0);
        // The feed is the import's child once it is exec'd, and ends at the
        // broken pipe when the import ends.
        CapturedRun result =
            runCapturing(dir.path(), feed.writer + " >feed 2>/dev/null & exec timeout 600 " +
                                         programCommand(importBinary) + " feed");
        EXPECT_EQ(result.status, 2) << feed.name << ": " << result.errors;
        EXPECT_EQ(result.errors, "quipz-import: feed: the sources hold more than 256 MiB, far more "
                                 "than any collection of quips; nothing written\n")
            << feed.name;
        EXPECT_EQ(readText("QUIPZ.TXT"), "yesterday's\r\n") << feed.name;
        EXPECT_LT(result.peakKiB, small.peakKiB + 32 * 1024)
            << feed.name << ": " << result.peakKiB << " KiB, a small import " << small.peakKiB
            << " KiB";
    }
}

} // namespace
