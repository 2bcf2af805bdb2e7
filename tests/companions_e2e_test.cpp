// quipz-check and quipz-view as built, run in scratch directories without a
// terminal: every finding of the check on a small quip file of its own, the
// view's ANSI art and its output errors, and the bad input of both.

#include "check_findings.h"
#include "e2e_fixture.h"
#include "held_run.h"
#include "quip_lines.h"
#include "reader_process.h"
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string quipzBinary = built.quipz;
const std::string checkBinary = built.check;
const std::string viewBinary = built.view;
const std::string sampleQuips = built.sampleQuips;

// The fixture gives the environment (e2e_fixture.h).
const std::string environment = "exec ";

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

// Clean files: the sample, a DOS editor's Ctrl-Z at the very end, empty
// lines after the 100th, lone CR line ends, a name in lower case as a run
// finds it, and lines of exactly the 80 bytes a run takes.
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
        {"QUIPZ.TXT", quipLines({{1, codedLine(80, 'x')}, {100, codedLine(80, 'y')}})},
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
    EXPECT_EQ(findingLines(result.errors, "board/quips.txt"), std::vector<unsigned long>{99});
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
        for (const char* arguments : {"--no-pause", "--ansi", "--to pcboard -o QUIPZ.ANS"}) {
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
    // The picture, then the Ctrl-Z and the SAUCE record.
    ASSERT_GT(result.output.size(), 129u);
    std::size_t picture = result.output.size() - 129;
    EXPECT_EQ(result.output.substr(0, picture),
              "\x1b[H\x1b[2J\x1b[0;37;40m \r\n\r\n \x1b[0;1;36;40m title\r\n "
              "\x1b[0;1;36;40m         setup \x1b[0;1;31;40mred\nx @0G@ a@b\r\n "
              "\x1b[0;37;40m\r\n\x1b[0m");
    EXPECT_EQ(result.output.substr(picture, 8), "\x1aSAUCE00");
    EXPECT_EQ(entries(), before);
}

// As a run finds its files: a bulletin carried over in lower case.
TEST_F(CompanionTest, TheViewFindsTheBulletinInAnyCase) {
    writeFile("quipz.bbs", bulletin);
    CapturedRun result = run(viewBinary, "--ansi");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output.rfind("\x1b[H\x1b[2J", 0), 0u);
}

// Where `output` holds a byte that a terminal acts on or cannot read: a C0
// control other than the line feed that ends each message, DEL, a C1
// control (raw, or as UTF-8), a bidirectional control (which turns the order
// the text after it is drawn in), a byte of no UTF-8 character. "" when
// none.
std::string actingByteIn(const std::string& output) {
    auto byteAt = [&output](std::size_t at) { return static_cast<unsigned char>(output[at]); };
    for (std::size_t at = 0; at < output.size(); ++at) {
        unsigned char byte = byteAt(at);
        std::string where = "byte " + std::to_string(byte) + " at " + std::to_string(at);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
            return where;
        }
        if (byte < 0x80) {
            continue;
        }
        std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        if (length == 0 || byte > 0xF4 || at + length > output.size()) {
            return where;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((byteAt(at + i) & 0xC0) != 0x80) {
                return where;
            }
        }
        if (byte == 0xC2 && byteAt(at + 1) < 0xA0) {
            return where + " (C1)";
        }
        unsigned point = byte & (0x7Fu >> length);
        for (std::size_t i = 1; i < length; ++i) {
            point = point << 6 | (byteAt(at + i) & 0x3Fu);
        }
        if (point == 0x061C || point == 0x200E || point == 0x200F ||
            (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069)) {
            return where + " (bidirectional control)";
        }
        at += length - 1;
    }
    return "";
}

struct HostileCase {
    const char* name;
    std::map<std::string, std::string> files; // name and content
    const std::string& program;
    std::string arguments; // for the shell
    int status;
    std::vector<std::string> says; // on standard error, as quoted there
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string titleAndClear = "name\x1b]0;TITLE\a\x1b[2J";
const std::string titleAndClearShown = "'name'$'\\033'']0;TITLE'$'\\a\\033''[2J'";

std::string unixLines() {
    std::string lines = quipLines();
    lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
    return lines;
}

std::vector<HostileCase> hostileCases() {
    return {
        {"EscapesInTheNameOfAQuipFile",
         {{titleAndClear, unixLines()}},
         checkBinary,
         shellQuoted(titleAndClear),
         1,
         {titleAndClearShown + ":1: no carriage return",
          "fix it with: unix2dos " + titleAndClearShown + " (or: sed -i 's/\\r*$/\\r/' " +
              titleAndClearShown + ")"}},
        {"ShellMetacharactersInTheName",
         {{"x;touch PWNED;.TXT", quipLines({{3, "Caf\xC3\xA9"}})}},
         checkBinary,
         shellQuoted("x;touch PWNED;.TXT"),
         1,
         {"'x;touch PWNED;.TXT':3: UTF-8 text",
          "iconv -f UTF-8 -t CP437//TRANSLIT 'x;touch PWNED;.TXT' >NEW"}},
        {"ANameLikeAnOption",
         {{"-n.TXT", unixLines()}},
         checkBinary,
         "-- -n.TXT",
         1,
         {"-n.TXT:1: no carriage return",
          "unix2dos ./-n.TXT (or: sed -i 's/\\r*$/\\r/' ./-n.TXT)"}},
        {"AC1ControlInAMissingName",
         {},
         checkBinary,
         shellQuoted("c\xC2\x9B.TXT"),
         2,
         {"quipz-check: 'c'$'\\302\\233''.TXT': No such file or directory"}},
        {"EscapesInAFolderName",
         {},
         checkBinary,
         shellQuoted("no\x1b]0;x\a/QUIPZ.TXT"),
         2,
         {"quipz-check: 'no'$'\\033'']0;x'$'\\a''/': No such file or directory"}},
        {"EscapesInAnOption",
         {},
         checkBinary,
         shellQuoted("--\x1b[2J"),
         2,
         {"quipz-check: unrecognized option '--'$'\\033''[2J'"}},
        {"EscapesInAShortOption",
         {},
         viewBinary,
         shellQuoted("-\x1b"),
         2,
         {"quipz-view: invalid option -- $'\\033'"}},
        {"EscapesInASecondFile",
         {},
         viewBinary,
         "ONE " + shellQuoted(titleAndClear),
         2,
         {"not also " + titleAndClearShown}},
        // What a run takes of a line, the part it cuts, a UTF-8 C1 control
        // and what lies behind a Ctrl-Z: each shown, none sent.
        {"ControlBytesInTheQuips",
         {{"QUIPZ.TXT", quipLines({{1, "a\x1b]0;TITLE\ab"},
                                   {2, std::string(80, 'k') + "\x1b[2J\x9B"},
                                   {3, "\xC2\x9Bx"}},
                                  6) +
                            "\x1A\x1b[2J\ahidden\r\n"}},
         checkBinary,
         "",
         1,
         {"QUIPZ.TXT:1: control byte ESC at column 2 (and 1 more)", "the escape (ESC) at column 2",
          "the bell (BEL) at column 11", "cuts $'\\033''[2J¢'",
          "QUIPZ.TXT:3: UTF-8 text at column 1: $'\\302\\233' shows to callers as '┬¢'",
          "which begin $'\\033''[2J'$'\\a''hidden'"}},
        // A name that reads as "QUIPZtxt.BBS" where the override is drawn.
        {"ABidirectionalControlInTheNameOfAQuipFile",
         {{"QUIPZ\xE2\x80\xAESBB.txt", unixLines()}},
         checkBinary,
         shellQuoted("QUIPZ\xE2\x80\xAESBB.txt"),
         1,
         {"'QUIPZ'$'\\342\\200\\256''SBB.txt':1: no carriage return"}},
        {"BidirectionalControlsInTheQuips",
         {{"QUIPZ.TXT", quipLines({{1, "\xE2\x81\xA6left\xE2\x81\xA9"}, {2, "\xE2\x80\x8Fx"}})}},
         checkBinary,
         "",
         1,
         {"QUIPZ.TXT:1: UTF-8 text at column 1: $'\\342\\201\\246' shows to callers as",
          "QUIPZ.TXT:2: UTF-8 text at column 1: $'\\342\\200\\217' shows to callers as"}},
        {"ABidirectionalControlInTheNameOfAMissingBulletin",
         {},
         viewBinary,
         shellQuoted("\xD8\x9CQUIPZ.BBS"),
         2,
         {"quipz-view: $'\\330\\234''QUIPZ.BBS': No such file or directory"}},
        {"EscapesInTheNameOfAMissingBulletin",
         {},
         viewBinary,
         shellQuoted(titleAndClear),
         2,
         {"quipz-view: " + titleAndClearShown + ": No such file or directory"}},
        {"EscapesInTheNameOfABinaryBulletin",
         {{titleAndClear, std::string(64, '\0')}},
         viewBinary,
         "--ansi " + shellQuoted(titleAndClear),
         2,
         {"quipz-view: " + titleAndClearShown + ": a binary file"}},
    };
}

class HostileInput : public CompanionTest, public ::testing::WithParamInterface<HostileCase> {};

// Names and quips that another account of a shared folder may have made:
// every message shows them quoted, and no byte of theirs reaches the
// terminal.
TEST_P(HostileInput, IsShownQuotedAndNeverSent) {
    const HostileCase& c = GetParam();
    for (const auto& [name, content] : c.files) {
        writeFile(name, content);
    }
    CapturedRun result = run(c.program, c.arguments);
    EXPECT_EQ(result.status, c.status) << result.errors;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(actingByteIn(result.errors), "") << result.errors;
    for (const std::string& text : c.says) {
        EXPECT_NE(result.errors.find(text), std::string::npos) << text << "\n" << result.errors;
    }
    EXPECT_FALSE(fileExists("PWNED"));
}

INSTANTIATE_TEST_SUITE_P(Names, HostileInput, ::testing::ValuesIn(hostileCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The text between `from` and the last `to` of the line of `output` that
// holds `from`.
std::string commandIn(const std::string& output, const std::string& from, const std::string& to) {
    std::size_t start = output.find(from);
    if (start == std::string::npos) {
        return "";
    }
    start += from.size();
    std::size_t lineEnd = output.find('\n', start);
    std::size_t end = output.rfind(to, lineEnd);
    return end == std::string::npos || end < start ? "" : output.substr(start, end - start);
}

// The commands a finding suggests, copied from the message into a shell as
// they stand: they fix the file named by its odd name, and run nothing else.
TEST_F(CompanionTest, ASuggestedCommandRunsAsItStands) {
    const std::string name = "x;touch PWNED;.TXT";
    std::string lines = quipLines({{1, "Caf\xC3\xA9 society"}});
    lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
    writeFile(name, lines);
    CapturedRun first = run(checkBinary, shellQuoted(name));
    ASSERT_EQ(first.status, 1) << first.errors;
    std::string sed = commandIn(first.errors, "(or: ", ")");
    std::string iconv = commandIn(first.errors, "convert the file with: ", ", then put NEW");
    ASSERT_NE(sed, "") << first.errors;
    ASSERT_NE(iconv, "") << first.errors;

    ASSERT_EQ(runInDirectory(dir.path(), "exec bash -c " + shellQuoted(sed)).status, 0) << sed;
    EXPECT_FALSE(fileExists("PWNED"));
    EXPECT_EQ(readText(name), quipLines({{1, "Caf\xC3\xA9 society"}}));
    ASSERT_EQ(runInDirectory(dir.path(), "exec bash -c " + shellQuoted(iconv)).status, 0) << iconv;
    EXPECT_FALSE(fileExists("PWNED"));
    EXPECT_EQ(readText("NEW"), quipLines({{1, "Caf\x82 society"}}));
    std::filesystem::rename("NEW", name);
    CapturedRun fixed = run(checkBinary, shellQuoted(name));
    EXPECT_EQ(fixed.status, 0) << fixed.errors;
}

// Text, then a hole to 2 GiB: not binary by its first 8 KiB, and far past
// the bound.
void writeSparseFile(const std::string& name) {
    std::string text;
    while (text.size() < 16 * 1024) {
        text += quipLines();
    }
    writeFile(name, text);
    std::filesystem::resize_file(name, std::uintmax_t{2} << 30);
}

struct EndlessCase {
    const char* name;
    const std::string& program;
    std::string command; // before the program's arguments: a pipe into it
    std::string file;
    std::string says;
};

// No input keeps a companion reading for ever or growing: /dev/zero, a
// 2 GiB sparse file and an endless pipe of text are each refused with
// status 2 after the bound, in about the memory a small file takes (the
// peak resident size of the child, from wait4). The bound on time is only a
// guard against a hang.
TEST_F(CompanionTest, EndlessAndHugeInputIsRefusedInBoundedMemory) {
    writeFile("QUIPZ.TXT", quipLines());
    writeFile("QUIPZ.BBS", bulletin);
    writeSparseFile("huge.txt");
    const EndlessCase cases[] = {
        {"zero", checkBinary, "", "/dev/zero", "/dev/zero: a binary file"},
        {"zero", viewBinary, "", "/dev/zero", "/dev/zero: a binary file"},
        {"zero --ansi", viewBinary, "", "--ansi /dev/zero", "/dev/zero: a binary file"},
        {"sparse", checkBinary, "", "huge.txt", "huge.txt: larger than 1 MiB"},
        {"sparse", viewBinary, "", "huge.txt", "huge.txt: larger than 1 MiB"},
        {"sparse --ansi", viewBinary, "", "--ansi huge.txt", "huge.txt: larger than 1 MiB"},
        {"pipe", checkBinary, "yes quip line | ", "/dev/stdin", "/dev/stdin: larger than 1 MiB"},
        {"pipe", viewBinary, "yes quip line | ", "/dev/stdin", "/dev/stdin: larger than 1 MiB"},
    };
    const std::string guard = "timeout 120 ";
    long smallKiB = 0;
    for (const auto& program : {checkBinary, viewBinary}) {
        CapturedRun small = run(program);
        ASSERT_EQ(small.status, 0) << small.errors;
        smallKiB = std::max(smallKiB, small.peakKiB);
    }
    for (const EndlessCase& c : cases) {
        CapturedRun result =
            runCapturing(dir.path(), c.command + guard + programCommand(c.program) + " " + c.file);
        std::string what = c.program.substr(c.program.rfind('/') + 1) + " " + c.name;
        EXPECT_EQ(result.status, 2) << what << ": " << result.errors;
        EXPECT_EQ(result.output, "") << what;
        EXPECT_NE(result.errors.find(c.says), std::string::npos) << what << ": " << result.errors;
        // The bound is 1 MiB; what is read of it and the pieces it is read
        // by stay well inside 16 MiB more than a small file takes.
        EXPECT_LT(result.peakKiB, smallKiB + 16 * 1024)
            << what << ": " << result.peakKiB << " KiB, a small file " << smallKiB << " KiB";
    }
}

// The check reads its file once: another account of a shared folder that
// swaps a huge file in for it once it has been read (renameat2's exchange,
// while strace holds the check at the close) cannot make the check read
// that one, and what is judged is what was read.
TEST_F(CompanionTest, AFileExchangedAfterItsReadIsNeverRead) {
    // A folder of its own, for the held run's log beside it.
    std::filesystem::create_directory("display");
    writeFile("display/QUIPZ.TXT", quipLines());
    writeSparseFile("display/huge.txt");
    HeldRun check(dir.path() + "/display", "", "close", programCommand(checkBinary), "QUIPZ.TXT");
    ASSERT_TRUE(check.held());
    ASSERT_EQ(
        renameat2(AT_FDCWD, "display/QUIPZ.TXT", AT_FDCWD, "display/huge.txt", RENAME_EXCHANGE), 0)
        << std::strerror(errno);
    EXPECT_EQ(check.finish(), 0);
    EXPECT_EQ(readText("display/huge.txt"), quipLines());
    EXPECT_EQ(std::filesystem::file_size("display/QUIPZ.TXT"), std::uintmax_t{2} << 30);
}

// Two names that match ignoring case and none exactly: a run takes neither
// and ends with 002, and the companions, which find files by the run's own
// lookup, refuse them alike and say why.
TEST_F(CompanionTest, AnAmbiguousFolderIsRefusedByTheRunAndTheCompanionsAlike) {
    writeFile("quipz.txt", quipLines());
    writeFile("Quipz.TXT", quipLines());
    writeFile("quipz.bbs", bulletin);
    writeFile("Quipz.BBS", bulletin);
    std::vector<std::string> before = entries();
    const std::string why = ": no file of this very name, and several that match it ignoring "
                            "case (";
    const std::string noGuess = "), so a run takes none of them rather than guess";

    CapturedRun quipz = run(quipzBinary);
    EXPECT_EQ(quipz.status, 2);
    EXPECT_EQ(quipz.output, "Runtime error 002 at 0002:0010.\r\n");
    CapturedRun check = run(checkBinary);
    EXPECT_EQ(check.status, 2);
    EXPECT_EQ(check.errors, "quipz-check: QUIPZ.TXT" + why + "Quipz.TXT, quipz.txt" + noGuess +
                                " (a run of quipz ends with Runtime error 002)\n");
    for (const char* arguments : {"--ansi", "--no-pause"}) {
        CapturedRun view = run(viewBinary, arguments);
        EXPECT_EQ(view.status, 2) << arguments;
        EXPECT_EQ(view.output, "") << arguments;
        EXPECT_EQ(view.errors,
                  "quipz-view: QUIPZ.BBS" + why + "Quipz.BBS, quipz.bbs" + noGuess + "\n")
            << arguments;
    }
    EXPECT_EQ(entries(), before);
}

TEST_F(CompanionTest, AFullDiskUnderTheViewIsStatus1) {
    writeFile("QUIPZ.BBS", bulletin);
    const std::string full = fullDeviceIn(dir.path());
    for (const std::string& arguments : {"--ansi >" + full, "--no-pause >" + full}) {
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

// -- The export to a file ----------------------------------------------------

const std::string oldExport = "yesterday's picture\r\n";
// Before the program, as the fixture runs it: a date that SAUCE records take.
const std::string epoch = "env SOURCE_DATE_EPOCH=1772409600 ";

class ExportTest : public CompanionTest {
  protected:
    ExportTest() {
        writeFile("QUIPZ.BBS", bulletin);
        writeFile("QUIPZ.ANS", oldExport);
    }
    /// What the export writes to standard output.
    std::string exported(const std::string& format) {
        CapturedRun result = run(viewBinary, "--to " + format, epoch);
        EXPECT_EQ(result.status, 0) << result.errors;
        return result.output;
    }
};

struct CommandCase {
    const char* arguments;
    int status;
    const char* errors; // within standard error; "" for none at all
};

// A wrong command line says why, writes nothing and leaves the output as
// it was; what it may hold otherwise is taken as it comes.
TEST_F(ExportTest, TheCommandLineOfTheExport) {
    const CommandCase cases[] = {
        // The table's formats, these first; a format added after them is
        // listed too.
        {"--to gif -o QUIPZ.ANS", 2,
         "quipz-view: unknown format 'gif' (the formats are ansi, pcboard, pipe, ctrl-a, utf8"},
        {"-o QUIPZ.ANS", 2, "--output needs --to FORMAT"},
        {"--no-sauce", 2, "--no-sauce needs --to FORMAT"},
        {"--fragment", 2, "--fragment needs --to FORMAT"},
        {"--to ansi --fragment -o QUIPZ.ANS", 2, "--fragment is of a web page; ansi has none"},
        {"-t HTML -f -o -", 0, ""},
        {"--ansi --to pipe -o QUIPZ.ANS", 2, "--ansi and --to pipe ask for two formats"},
        {"--to", 2, "option --to needs an argument"},
        {"-o", 2, "option -o needs an argument"},
        {"--output=QUIPZ.ANS --to", 2, "needs an argument"},
        {"--to=ansi --ansi", 0, ""},
        {"-tPCBoard --no-sauce", 0, ""},
        {"-t CTRL-A -s", 0, ""},
        {"--to pipe -o -", 0, ""},
        {"--to pipe -o ''", 2, "--output needs the name of a file"},
    };
    for (const CommandCase& c : cases) {
        std::vector<std::string> before = entries();
        CapturedRun result = run(viewBinary, c.arguments, epoch);
        EXPECT_EQ(result.status, c.status) << c.arguments << ": " << result.errors;
        if (*c.errors == '\0') {
            EXPECT_EQ(result.errors, "") << c.arguments;
            EXPECT_NE(result.output, "") << c.arguments;
        } else {
            EXPECT_NE(result.errors.find(c.errors), std::string::npos)
                << c.arguments << ": " << result.errors;
            EXPECT_EQ(result.output, "") << c.arguments;
        }
        EXPECT_EQ(readText("QUIPZ.ANS"), oldExport) << c.arguments;
        EXPECT_EQ(entries(), before) << c.arguments;
    }
}

// A SOURCE_DATE_EPOCH that is no count of seconds stops an export that
// would date a SAUCE record, and no other.
TEST_F(ExportTest, AMalformedSourceDateEpoch) {
    const CommandCase cases[] = {
        {"--to ansi -o QUIPZ.ANS", 2,
         "quipz-view: SOURCE_DATE_EPOCH is '2026-03-02', not a count of seconds since 1970"},
        {"--to pcboard", 2, "SOURCE_DATE_EPOCH is '2026-03-02'"},
        {"--to ansi --no-sauce", 0, ""},
        {"--to utf8", 0, ""},
        {"--no-pause", 0, ""},
    };
    for (const CommandCase& c : cases) {
        CapturedRun result = run(viewBinary, c.arguments, "env SOURCE_DATE_EPOCH=2026-03-02");
        EXPECT_EQ(result.status, c.status) << c.arguments << ": " << result.errors;
        if (*c.errors == '\0') {
            EXPECT_EQ(result.errors, "") << c.arguments;
        } else {
            EXPECT_NE(result.errors.find(c.errors), std::string::npos)
                << c.arguments << ": " << result.errors;
        }
        EXPECT_EQ(readText("QUIPZ.ANS"), oldExport) << c.arguments;
    }
}

struct ReplaceCase {
    const char* name;
    std::string setUp;     // shell commands run first
    std::string arguments; // after --to FORMAT
    std::string written;   // the file that gets the picture
    unsigned mode;         // its mode afterwards, a new file's as the umask leaves it
    const char* link = ""; // a link that stays one
};

// The file named is replaced with what standard output would get, found as
// a run finds its files, its mode kept; the names start where the command
// was given; nothing is printed.
TEST_F(ExportTest, TheOutputIsReplacedWithItsModeKept) {
    mode_t mask = umask(0);
    umask(mask);
    const unsigned created = 0666 & ~mask;
    const ReplaceCase cases[] = {
        {"Existing", "chmod 640 QUIPZ.ANS", "-o QUIPZ.ANS", "QUIPZ.ANS", 0640},
        {"New", "rm QUIPZ.ANS", "--output=NEW.ANS", "NEW.ANS", created},
        {"ACaseVariant", "mv QUIPZ.ANS quipz.ans; chmod 600 quipz.ans", "-o QUIPZ.ANS", "quipz.ans",
         0600},
        {"ThroughALink", "mkdir art; mv QUIPZ.ANS art/today.ans; ln -s art/today.ans QUIPZ.ANS",
         "-o QUIPZ.ANS", "art/today.ans", 0644, "QUIPZ.ANS"},
        {"InAnotherFolder", "mkdir board out; cp QUIPZ.BBS board/",
         "-o out/QUIPZ.ANS board/QUIPZ.BBS", "out/QUIPZ.ANS", created},
    };
    for (const char* format : {"ansi", "pipe"}) {
        std::string picture = exported(format);
        for (const ReplaceCase& c : cases) {
            std::filesystem::remove_all("art");
            std::filesystem::remove_all("board");
            std::filesystem::remove_all("out");
            for (const char* name : {"QUIPZ.ANS", "quipz.ans", "NEW.ANS"}) {
                std::filesystem::remove(name);
            }
            writeFile("QUIPZ.ANS", oldExport);
            chmod("QUIPZ.ANS", 0644);
            ASSERT_EQ(runInDirectory(dir.path(), c.setUp).status, 0) << c.name;
            CapturedRun result =
                run(viewBinary, "--to " + std::string(format) + " " + c.arguments, epoch);
            EXPECT_EQ(result.status, 0) << c.name << ": " << result.errors;
            EXPECT_EQ(result.output + result.errors, "") << c.name;
            EXPECT_EQ(readText(c.written), picture) << c.name << " " << format;
            struct stat status {};
            ASSERT_EQ(stat(c.written.c_str(), &status), 0) << c.name;
            EXPECT_EQ(status.st_mode & 07777, c.mode) << c.name << " " << format;
            if (*c.link != '\0') {
                EXPECT_TRUE(std::filesystem::is_symlink(c.link)) << c.name;
            }
        }
    }
    EXPECT_EQ(readText("QUIPZ.BBS"), bulletin);
}

struct OutputFault {
    const char* name;
    std::string setUp;  // shell commands run first
    std::string prefix; // before the program
    std::string output; // -o
    int status;
    std::string says; // within standard error
};

// Every failure of the output says why with status 1 (2 for an output that
// is the display file itself), and leaves the old file as it was and
// nothing beside it.
TEST_F(ExportTest, AFailedOutputLeavesTheOldFileAndNothingElse) {
    const std::string inject = "strace -qq -o /dev/null -e trace=write,rename,renameat,renameat2 "
                               "-e inject=";
    const std::string full = fullDeviceIn(dir.path());
    const OutputFault cases[] = {
        {"DevFull", "", "", full, 1, "quipz-view: " + full + ": No space left on device"},
        {"DiskFull", "", inject + "write:error=ENOSPC:when=1 ", "QUIPZ.ANS", 1,
         "quipz-view: QUIPZ.ANS: No space left on device"},
        {"SizeLimit", "", "prlimit --fsize=100 ", "QUIPZ.ANS", 1,
         "quipz-view: QUIPZ.ANS: File too large"},
        {"RenameFails", "", inject + "rename,renameat,renameat2:error=EIO ", "QUIPZ.ANS", 1,
         "quipz-view: QUIPZ.ANS: Input/output error"},
        {"ReadOnlyFile", "chmod 444 QUIPZ.ANS", "", "QUIPZ.ANS", 1,
         "quipz-view: QUIPZ.ANS: Permission denied"},
        {"ADirectory", "mkdir art", "", "art", 1, "quipz-view: art: Is a directory"},
        {"NoSuchFolder", "", "", "none/QUIPZ.ANS", 1,
         "quipz-view: none/: No such file or directory"},
        {"TheDisplayFile", "", "", "QUIPZ.BBS", 2,
         "quipz-view: QUIPZ.BBS: the output is the display file itself, which is only ever read"},
        {"TheDisplayFileByALink", "ln -s QUIPZ.BBS link.bbs", "", "link.bbs", 2,
         "the output is the display file itself"},
        {"TheDisplayFileByAnotherName", "ln QUIPZ.BBS other.bbs", "", "other.bbs", 2,
         "the output is the display file itself"},
        {"TheDisplayFileInAnyCase", "", "", "quipz.bbs", 2,
         "quipz-view: QUIPZ.BBS: the output is the display file itself"},
    };
    for (const OutputFault& c : cases) {
        ASSERT_EQ(runInDirectory(dir.path(), c.setUp).status, 0) << c.name;
        std::vector<std::string> before = entries();
        CapturedRun result = run(viewBinary, "--to ansi -o " + c.output, c.prefix + epoch);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.errors;
        EXPECT_EQ(result.output, "") << c.name;
        EXPECT_NE(result.errors.find(c.says), std::string::npos) << c.name << ": " << result.errors;
        EXPECT_EQ(readText("QUIPZ.ANS"), oldExport) << c.name;
        EXPECT_EQ(readText("QUIPZ.BBS"), bulletin) << c.name;
        EXPECT_EQ(entries(), before) << c.name;
        runInDirectory(dir.path(), "chmod 644 QUIPZ.ANS; rm -rf art link.bbs other.bbs");
    }
}

// An export is never written over the folder's quip file, as a run finds
// it: a slip of QUIPZ.TXT for QUIPZ.ANS, in any case, in another folder, or
// through a link, is refused before anything is written.
TEST_F(ExportTest, AnExportNeverReplacesTheQuipFile) {
    const std::string quips = "setup\r\npunch\r\n";
    struct Slip {
        const char* output;
        const char* setUp;
    };
    const Slip slips[] = {
        {"QUIPZ.TXT", ""},
        {"quipz.txt", ""},
        {"board/Quipz.Txt", "mkdir board && cp QUIPZ.TXT board/QUIPZ.TXT"},
        {"board/QUIPZ.TXT", "mkdir board"},
        {"quips.ans", "ln -s QUIPZ.TXT quips.ans"},
        {"other.ans", "ln QUIPZ.TXT other.ans"},
    };
    for (const Slip& slip : slips) {
        writeFile("QUIPZ.TXT", quips);
        ASSERT_EQ(runInDirectory(dir.path(), slip.setUp).status, 0) << slip.output;
        std::vector<std::string> before = entries();
        CapturedRun result = run(viewBinary, std::string("--to ansi -o ") + slip.output, epoch);
        EXPECT_EQ(result.status, 2) << slip.output << ": " << result.errors;
        EXPECT_NE(result.errors.find("the output is the folder's quip file"), std::string::npos)
            << slip.output << ": " << result.errors;
        EXPECT_EQ(readText("QUIPZ.TXT"), quips) << slip.output;
        EXPECT_EQ(entries(), before) << slip.output;
        if (std::filesystem::exists("board/QUIPZ.TXT")) {
            EXPECT_EQ(readText("board/QUIPZ.TXT"), quips) << slip.output;
        }
        EXPECT_EQ(readText("QUIPZ.ANS"), oldExport) << slip.output;
        runInDirectory(dir.path(), "rm -rf board quips.ans other.ans");
    }
}

// A folder that the command may not create in, as another account than
// root, which may create anywhere: the export says so and makes nothing.
TEST_F(ExportTest, AReadOnlyFolderGetsNothing) {
    std::filesystem::create_directory("shown");
    chmod("shown", 0555);
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        std::filesystem::copy_file(viewBinary, "program");
        chmod(dir.path().c_str(), 0755);
    }
    CapturedRun result = asRoot ? run("./program", "--to ansi -o shown/QUIPZ.ANS", asNobody)
                                : run(viewBinary, "--to ansi -o shown/QUIPZ.ANS");
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_EQ(result.errors, "quipz-view: shown/QUIPZ.ANS: Permission denied\n");
    EXPECT_TRUE(std::filesystem::is_empty("shown"));
    chmod("shown", 0755);
}

// A signal as the export writes: any that ends a process and that it can
// act on (the break's, a timer's, a user's, a pipe's, the system's own)
// takes the new file away with it; after a SIGKILL, which it cannot, the
// next export clears up.
TEST_F(ExportTest, ASignalDuringTheWriteLeavesTheOldFile) {
    std::vector<std::string> before = entries();
    for (const char* signal :
         {"SIGTERM", "SIGHUP", "SIGUSR1", "SIGALRM", "SIGPIPE", "SIGPWR", "SIGKILL"}) {
        CapturedRun result = run(viewBinary, "--to ansi -o QUIPZ.ANS",
                                 "strace -qq -o /dev/null -e trace=write -e inject=write:signal=" +
                                     std::string(signal) + ":when=1 ");
        EXPECT_NE(result.status, 0) << signal;
        EXPECT_EQ(readText("QUIPZ.ANS"), oldExport) << signal;
        if (std::string(signal) != "SIGKILL") {
            EXPECT_EQ(entries(), before) << signal;
        }
    }
    CapturedRun next = run(viewBinary, "--to ansi -o QUIPZ.ANS", epoch);
    EXPECT_EQ(next.status, 0) << next.errors;
    EXPECT_EQ(readText("QUIPZ.ANS"), exported("ansi"));
    EXPECT_EQ(entries().size(), before.size());
}

// A FIFO as the output gets the export through: it is looked at (is it the
// display file?) without waiting for a writer, which would be the view
// itself.
TEST_F(ExportTest, AFifoAsTheOutputGetsTheExport) {
    CapturedRun result =
        runCapturing(dir.path(), withFifoReader("out.fifo", "got",
                                                epoch + "timeout 30 " + programCommand(viewBinary) +
                                                    " --to ansi -o out.fifo"));
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(readText(dir.path() + "/got"), exported("ansi"));
}

// A reader that copies the file over and over while exports replace it,
// one of them held after its write, sees only whole files: the old one or
// one of the new ones. (The held run keeps its log beside the folder.)
TEST_F(ExportTest, AReaderSeesOnlyWholeFiles) {
    const std::string board = dir.path() + "/board";
    std::filesystem::create_directory(board);
    writeFile(board + "/QUIPZ.BBS", bulletin);
    writeFile(board + "/OTHER.BBS", "@CLS@@1E@" + std::string(4000, 'o') + "\r\n");
    writeFile(board + "/QUIPZ.ANS", oldExport);
    auto exportIn = [&](const std::string& arguments) {
        return runCapturing(board, environment + epoch + programCommand(viewBinary) +
                                       " --to ansi " + arguments);
    };
    const std::string one = exportIn("QUIPZ.BBS").output;
    const std::string other = exportIn("OTHER.BBS").output;
    ReaderProcess reader(board + "/QUIPZ.ANS", {oldExport, one, other});
    HeldRun held(board, "export SOURCE_DATE_EPOCH=1772409600; ", "write",
                 programCommand(viewBinary) + " --to ansi -o QUIPZ.ANS");
    EXPECT_TRUE(held.held());
    EXPECT_EQ(readText(board + "/QUIPZ.ANS"), oldExport);
    EXPECT_EQ(held.finish(), 0);
    EXPECT_EQ(readText(board + "/QUIPZ.ANS"), one);
    for (int i = 0; i < 40; ++i) {
        CapturedRun result =
            exportIn(std::string("-o QUIPZ.ANS ") + (i % 2 ? "QUIPZ.BBS" : "OTHER.BBS"));
        EXPECT_EQ(result.status, 0) << result.errors;
    }
    ReaderProcess::Seen seen = reader.stop();
    EXPECT_GT(seen.reads, 40u);
    EXPECT_TRUE(seen.torn.empty())
        << "a file of " << (seen.torn.empty() ? 0 : seen.torn[0].size()) << " bytes";
}

} // namespace
