// quipz-check and quipz-view as built, run in scratch directories without a
// terminal: every finding of the check on a small quip file of its own, the
// view's ANSI art and its output errors, and the bad input of both.

#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string checkBinary = QUIPZ_CHECK_BINARY;
const std::string viewBinary = QUIPZ_VIEW_BINARY;
const std::string sampleQuips = QUIPZ_SAMPLE_QUIPS;

// The test presets give the environment (in the sanitizer build, no leak
// check at exit).
const std::string environment = "exec ";

// 100 lines "quip line N", CR LF, with the lines in `changed` replaced by
// what it holds for them.
std::string quipLines(const std::map<int, std::string>& changed = {}, int count = 100) {
    std::string content;
    for (int line = 1; line <= count; ++line) {
        auto found = changed.find(line);
        content +=
            (found != changed.end() ? found->second : "quip line " + std::to_string(line)) + "\r\n";
    }
    return content;
}

// The entries of the current directory, for telling that nothing was written.
std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string() + " " +
                        std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Reported {
    std::vector<unsigned long> lines; // of the findings, in order
    std::string text;
};

// "FILE:LINE: message" lines of `output`, for `file`.
Reported findingsOf(const std::string& output, const std::string& file) {
    Reported reported{{}, output};
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line.rfind(file + ":", 0), 0u) << line;
        std::size_t colon = line.find(':', file.size() + 1);
        reported.lines.push_back(std::stoul(line.substr(file.size() + 1, colon)));
    }
    return reported;
}

class CompanionTest : public ::testing::Test {
  protected:
    /// Runs `program` with `arguments`, behind the command `prefix` if one is
    /// given.
    CapturedRun run(const std::string& program, const std::string& arguments = "",
                    const std::string& prefix = "") {
        return runCapturing(dir.path(),
                            environment + prefix + " " + programCommand(program) + " " + arguments);
    }
    ScratchDir dir;
};

struct CheckCase {
    const char* name;
    std::string content;
    std::vector<unsigned long> lines; // of the findings expected, in order
    std::vector<std::string> says;    // texts the findings hold
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<CheckCase> checkCases() {
    std::string unix;
    for (int line = 1; line <= 100; ++line) {
        unix += "quip line " + std::to_string(line) + "\n";
    }
    return {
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
         quipLines({{1, std::string(131071, 'w')}}),
         {1},
         {"line of 131071 bytes", "and 130911 bytes more"}},
        {"LinesAfterTheHundredth", quipLines({}, 103), {101}, {"lines 101 to 103 are never used"}},
        {"OneLineAfterTheHundredth",
         quipLines({}, 101) + "\r\n\r\n",
         {101},
         {"line 101 is never used"}},
        {"LongLine",
         quipLines({{5, std::string(80, 'k') + "the cut part"}}),
         {5},
         {"line of 92 bytes", "cuts \"the cut part\""}},
        {"CtrlZBeforeTheEnd",
         quipLines({}, 6) + "\x1A" + quipLines({}, 94),
         {7, 7},
         {"Ctrl-Z ends the text here", "which begin \"quip line 1\"", "ends after line 6"}},
        {"EmptyLine",
         quipLines({{10, ""}}),
         {10},
         {"empty line: quip 5 has an empty punch line", "2.0 % of days"}},
        {"Utf8Text",
         quipLines({{3, "Caf\xC3\xA9 society"}}),
         {3},
         {"UTF-8 text at column 4", "\"é\" shows to callers as \"├⌐\"",
          "iconv -f UTF-8 -t CP437 QUIPZ.TXT"}},
        {"Tab", quipLines({{4, "a\tb"}}), {4}, {"control byte TAB at column 2"}},
        {"EscapeAndBell",
         quipLines({{4, "\x1B[5m\x07"}}),
         {4},
         {"control byte ESC at column 1 (and 1 more)"}},
        {"Nul", quipLines({{9, std::string("a\0b", 3)}}), {9}, {"control byte NUL at column 2"}},
        {"MalformedColourCode",
         quipLines({{8, "red @0G@ alert"}, {9, "fine @0C@ colour"}}),
         {8},
         {"\"@0G@\" at column 5 is no colour code"}},
    };
}

class CheckFinds : public CompanionTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckFinds, EachFindingOnItsLineAndLeavesTheFile) {
    const CheckCase& c = GetParam();
    writeFile("QUIPZ.TXT", c.content);
    std::vector<std::string> before = entries();
    CapturedRun result = run(checkBinary);
    EXPECT_EQ(result.status, 1) << result.output << result.errors;
    EXPECT_EQ(result.output, "");
    Reported reported = findingsOf(result.errors, "QUIPZ.TXT");
    EXPECT_EQ(reported.lines, c.lines) << result.errors;
    for (const std::string& text : c.says) {
        EXPECT_NE(result.errors.find(text), std::string::npos) << text << "\n" << result.errors;
    }
    EXPECT_EQ(readText("QUIPZ.TXT"), c.content);
    EXPECT_EQ(entries(), before);

    CapturedRun quiet = run(checkBinary, "--quiet");
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.output + quiet.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CheckFinds, ::testing::ValuesIn(checkCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Clean files: the sample, a DOS editor's Ctrl-Z at the very end, empty
// lines after the 100th, lone CR line ends, and a name in lower case as a
// run finds it.
TEST_F(CompanionTest, CleanFilesGiveNoOutputAndStatus0) {
    const std::pair<std::string, std::string> files[] = {
        {"QUIPZ.TXT", readText(sampleQuips)},
        {"QUIPZ.TXT", quipLines() + "\x1A"},
        {"QUIPZ.TXT", quipLines() + "\r\n\r\n"},
        {"QUIPZ.TXT",
         [] {
             std::string lines = quipLines();
             lines.erase(std::remove(lines.begin(), lines.end(), '\n'), lines.end());
             return lines;
         }()},
        {"quipz.txt", quipLines({{1, "@0C@red@07@ and @PAUSE@ are codes"}})},
    };
    for (const auto& [name, content] : files) {
        std::filesystem::remove("QUIPZ.TXT");
        std::filesystem::remove("quipz.txt");
        writeFile(name, content);
        CapturedRun result = run(checkBinary);
        EXPECT_EQ(result.status, 0) << name << ": " << result.output << result.errors;
        EXPECT_EQ(result.output + result.errors, "") << name;
        EXPECT_EQ(readText(name), content);
    }
}

TEST_F(CompanionTest, TheFileNamedIsCheckedAndNamedInTheFindings) {
    std::filesystem::create_directory("board");
    writeFile("board/quips.txt", quipLines({}, 98));
    CapturedRun result = run(checkBinary, "board/quips.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(findingsOf(result.errors, "board/quips.txt").lines, std::vector<unsigned long>{99});
}

// A read that fails halfway, as on a bad disk: the check names the code a
// run would end with.
TEST_F(CompanionTest, AReadFaultIsNamedPlainly) {
    writeFile("QUIPZ.TXT", quipLines());
    writeFile("QUIPZ.BBS", quipLines());
    const std::string faulty = "strace -qq -o /dev/null -e trace=read -e inject=read:error=EIO -P ";
    CapturedRun check = run(checkBinary, "", faulty + "QUIPZ.TXT");
    EXPECT_EQ(check.status, 2);
    EXPECT_NE(check.errors.find("QUIPZ.TXT: Input/output error (a run of quipz ends with "
                                "Runtime error 161)"),
              std::string::npos)
        << check.errors;
    CapturedRun view = run(viewBinary, "--ansi", faulty + "QUIPZ.BBS");
    EXPECT_EQ(view.status, 2);
    EXPECT_EQ(view.output, "");
    EXPECT_NE(view.errors.find("QUIPZ.BBS: Input/output error"), std::string::npos) << view.errors;
}

// The check reads the file twice, by lines and by bytes; a file that does
// not give the same bytes twice, as one written meanwhile, is not judged.
// The second reading is made to find the end at once.
TEST_F(CompanionTest, AFileThatChangesWhileCheckedIsNotJudged) {
    writeFile("QUIPZ.TXT", quipLines());
    CapturedRun result = run(checkBinary, "",
                             "strace -qq -o /dev/null -e trace=read -e "
                             "inject=read:retval=0:when=3 -P QUIPZ.TXT");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errors.find("QUIPZ.TXT: changed while it was read"), std::string::npos)
        << result.errors;
}

struct BadInput {
    const char* name;
    std::string setUp; // shell commands run first
    std::string says;  // on standard error
};

// Root reads anything; the unreadable file is tried as nobody, with copies of
// the programs that nobody can reach.
const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

std::vector<BadInput> badInputs(const std::string& file) {
    return {
        {"Missing", "", "No such file or directory"},
        {"Directory", "mkdir " + file, "Is a directory"},
        {"Binary", "cp " + shellQuoted(checkBinary) + " " + file, "a binary file"},
        {"Unreadable", "echo text >" + file + "; chmod 000 " + file, "Permission denied"},
    };
}

class BadInputTest : public CompanionTest {
  protected:
    // Runs `program` on the default file after `input`'s set-up; gives what
    // it wrote.
    CapturedRun runOn(const BadInput& input, const std::string& program,
                      const std::string& arguments) {
        runInDirectory(dir.path(), input.setUp);
        std::vector<std::string> before = entries();
        const bool asNobodyFromACopy = std::string(input.name) == "Unreadable" && geteuid() == 0;
        if (asNobodyFromACopy) {
            std::filesystem::copy_file(program, "program");
            chmod(dir.path().c_str(), 0755);
        }
        CapturedRun result =
            asNobodyFromACopy ? run("./program", arguments, asNobody) : run(program, arguments);
        std::filesystem::remove("program");
        EXPECT_EQ(entries(), before) << input.name << ": something was written";
        return result;
    }
};

TEST_F(BadInputTest, TheCheckSaysWhyAndWhatARunWouldReport) {
    const std::map<std::string, std::string> runCodes = {
        {"Missing", "Runtime error 002"},
        {"Directory", "Runtime error 005"},
        {"Unreadable", "Runtime error 005"},
    };
    for (const BadInput& input : badInputs("QUIPZ.TXT")) {
        std::filesystem::remove_all("QUIPZ.TXT");
        CapturedRun result = runOn(input, checkBinary, "");
        EXPECT_EQ(result.status, 2) << input.name;
        EXPECT_EQ(result.output, "") << input.name;
        EXPECT_EQ(result.errors.rfind("quipz-check: QUIPZ.TXT: ", 0), 0u) << result.errors;
        EXPECT_NE(result.errors.find(input.says), std::string::npos) << result.errors;
        auto code = runCodes.find(input.name);
        if (code != runCodes.end()) {
            EXPECT_NE(result.errors.find(code->second), std::string::npos) << result.errors;
        }
        CapturedRun quiet = runOn(input, checkBinary, "-q");
        EXPECT_EQ(quiet.status, 2) << input.name;
        EXPECT_EQ(quiet.output + quiet.errors, "") << input.name;
    }
}

TEST_F(BadInputTest, TheViewSaysWhyAndWritesNothing) {
    for (const BadInput& input : badInputs("QUIPZ.BBS")) {
        for (const char* arguments : {"--no-pause", "--ansi"}) {
            std::filesystem::remove_all("QUIPZ.BBS");
            CapturedRun result = runOn(input, viewBinary, arguments);
            EXPECT_EQ(result.status, 2) << input.name << " " << arguments;
            EXPECT_EQ(result.output, "") << input.name << " " << arguments;
            EXPECT_EQ(result.errors.rfind("quipz-view: QUIPZ.BBS: ", 0), 0u) << result.errors;
            EXPECT_NE(result.errors.find(input.says), std::string::npos) << result.errors;
        }
    }
}

TEST_F(CompanionTest, CommandLineConventions) {
    struct Case {
        const std::string& program;
        const char* arguments;
        int status;
        const char* output; // at its start
        const char* errors; // within
    };
    const Case cases[] = {
        {checkBinary, "--help", 0, "Usage: quipz-check [OPTION]... [FILE]", ""},
        {viewBinary, "-h", 0, "Usage: quipz-view [OPTION]... [FILE]", ""},
        {checkBinary, "--version", 0, "quipz-check (quipz) ", ""},
        {viewBinary, "-V", 0, "quipz-view (quipz) ", ""},
        {checkBinary, "--frobnicate", 2, "", "Try 'quipz-check --help'"},
        {viewBinary, "-x", 2, "", "Try 'quipz-view --help'"},
        {checkBinary, "ONE TWO", 2, "", "only one FILE"},
        {viewBinary, "ONE TWO", 2, "", "only one FILE"},
    };
    for (const Case& c : cases) {
        CapturedRun result = run(c.program, c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments;
        EXPECT_EQ(result.output.rfind(c.output, 0), 0u) << c.arguments << ": " << result.output;
        EXPECT_NE(result.errors.find(c.errors), std::string::npos) << c.arguments;
    }
}

// A bulletin as a run writes it, with a lone LF and codes inside the quip.
const std::string bulletin = "@CLS@@07@ \r\n\r\n @0B@ title\r\n @0B@         setup @0C@red\nx "
                             "@0G@ a@b\r\n @PAUSE@@07@\r\n";

TEST_F(CompanionTest, TheAnsiArtHasTheCodesAsSequencesAndOnlyGoesToStandardOutput) {
    writeFile("QUIPZ.BBS", bulletin);
    std::vector<std::string> before = entries();
    CapturedRun result = run(viewBinary, "--ansi");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, "\x1b[2J\x1b[H\x1b[0;37;40m \r\n\r\n \x1b[0;1;36;40m title\r\n "
                             "\x1b[0;1;36;40m         setup \x1b[0;1;31;40mred\nx @0G@ a@b\r\n "
                             "\x1b[0;37;40m\r\n\x1b[0m");
    EXPECT_EQ(entries(), before);
}

// As a run finds its files: a bulletin carried over in lower case.
TEST_F(CompanionTest, TheViewFindsTheBulletinInAnyCase) {
    writeFile("quipz.bbs", bulletin);
    CapturedRun result = run(viewBinary, "--ansi");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output.rfind("\x1b[2J", 0), 0u);
}

TEST_F(CompanionTest, AFullDiskUnderTheViewIsStatus1) {
    writeFile("QUIPZ.BBS", bulletin);
    for (const char* arguments : {"--ansi >/dev/full", "--no-pause >/dev/full"}) {
        CapturedRun result = run(viewBinary, arguments);
        EXPECT_EQ(result.status, 1) << arguments;
        EXPECT_NE(result.errors.find("No space left on device"), std::string::npos)
            << arguments << ": " << result.errors;
    }
}

// Without a terminal there is no key to wait for: the view draws its 80 x 25
// screen to standard output and ends.
TEST_F(CompanionTest, WithoutATerminalThePauseDoesNotWait) {
    writeFile("QUIPZ.BBS", bulletin);
    CapturedRun result = run(viewBinary);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.output.find("setup"), std::string::npos);
    EXPECT_EQ(result.output.find("Press a key"), std::string::npos);
    EXPECT_EQ(result.output.find("@PAUSE@"), std::string::npos);
}

} // namespace
