// The built program, run in a scratch directory: from quip file to bulletin,
// and every failure that can be made from outside. A Windows build's
// quipz.exe runs through its launcher (wine), with the same expectations.

#include "bulletin/bulletin_layout.h"
#include "e2e_fixture.h"
#include "held_run.h"
#include "quip_lines.h"
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string binary = built.quipz;
constexpr bool windowsProgram = QUIPZ_WINDOWS_PROGRAM;

// How the user nobody runs the program at `path`. wine keeps a prefix for
// each user, made for nobody when the tests started (tests/wine_server.sh),
// possibly in a folder of its own: that is named in the wine folder.
std::string programAsNobody(const std::string& path) {
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (!windowsProgram) {
        return asNobody + programCommand(path);
    }
    std::string prefix = readText(std::string(built.wineDir) + "/other-user-prefix");
    prefix = prefix.substr(0, prefix.find('\n'));
    return asNobody + "env WINEPREFIX=" + shellQuoted(prefix) + " WINEDEBUG=-all wine " + path;
}

// What every run is started with. The fixture gives the programs their
// environment (e2e_fixture.h): a fixed time zone, so that the clock held still by faketime
// gives the same time of day everywhere, and in the sanitizer build no check
// of the link order (faketime's preloaded library comes before the
// sanitizer's) and of leaks at exit (it needs descriptors that the open-file
// test takes away); the program uses no heap, so neither check is lost.
const std::string environment = "exec ";

std::string numberedLines(int count) {
    std::string content;
    for (int i = 1; i <= count; ++i) {
        content += "quip line " + std::to_string(i) + "\r\n";
    }
    return content;
}

// Lines 18 and 19 of a bulletin hold the setup and the punch line after a
// colour code and nine blanks, and before fifty blanks.
std::string bulletinLine(const std::string& bulletin, int number) {
    std::size_t at = 0;
    for (int i = 1; i < number; ++i) {
        at = bulletin.find("\r\n", at) + 2;
    }
    return bulletin.substr(at, bulletin.find("\r\n", at) - at);
}

std::string quipInLine(const std::string& line) {
    return line.substr(14, line.size() - 14 - 50);
}

// Yesterday's bulletin, longer than today's, so that a tail of it would show.
const std::string longOldBulletin(3000, 'o');

using Names = std::vector<std::string>;

const Names tidy = {"QUIPZ.BBS", "QUIPZ.TXT"};

#if QUIPZ_WINDOWS_PROGRAM
// wine closes a killed program's files in its server, a moment after the
// program is gone: the folder is waited for, a while at most.
Names entriesOnceTidy(const std::string& folder = ".") {
    for (int i = 0; i < 500 && entries(folder) != tidy; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return entries(folder);
}
#endif

class RunTest : public ::testing::Test {
  protected:
    RunResult run(const std::string& prefix = "") {
        return runInDirectory(dir.path(), environment + prefix + " " + programCommand(binary));
    }
    void expectFailure(const RunResult& result, int code, const std::string& report) {
        EXPECT_EQ(result.status, code);
        EXPECT_EQ(result.output, report);
    }
    /// A run under `prefix` draws lines n and n + 1 of a file of numbered lines.
    void expectPair(const std::string& prefix, int n, const std::string& label) {
        RunResult result = run(prefix);
        ASSERT_EQ(result.status, 0) << label << ": " << result.output;
        EXPECT_EQ(result.output, "");
        std::string bulletin = readText("QUIPZ.BBS");
        EXPECT_EQ(quipInLine(bulletinLine(bulletin, 18)), "quip line " + std::to_string(n))
            << label;
        EXPECT_EQ(quipInLine(bulletinLine(bulletin, 19)), "quip line " + std::to_string(n + 1))
            << label;
    }
    ScratchDir dir;
};

std::string clockHeldAt(const std::string& time) {
    return "env FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '" + time + "'";
}

TEST_F(RunTest, TheTimeOfDaySelectsThePair) {
    struct Case {
        const char* time;
        int n;
    };
    // Three digits of seconds' fraction hold the hundredths we mean. Only the
    // time of day counts, on any date: also after January 2038, past the end
    // of a 32-bit time_t.
    const Case cases[] = {
        {"2026-12-22 00:00:00.003", 1},  {"2026-12-22 07:56:00.003", 99},
        {"2026-12-22 08:00:00.003", 27}, {"2026-12-22 12:34:56.783", 77},
        {"2026-12-22 23:59:59.993", 81}, {"2040-06-01 12:34:56.783", 77},
    };
    writeFile("QUIPZ.TXT", numberedLines(100));
    for (const Case& c : cases) {
        expectPair(clockHeldAt(c.time), c.n, c.time);
    }
}

// A quip file of a terabyte, sparse (holes, no disk), is no line end in
// sight: a run reads 1 GiB of it and takes what lies beyond as after the
// end, giving the bulletin a file that ends there gives, in a second or two
// rather than hours. The timeout only ends a run this test has failed.
TEST_F(RunTest, AQuipFileOfATerabyteIsReadAsAFileOfItsFirstGibibyte) {
    const std::string clock = clockHeldAt("2026-12-22 00:00:00.003");
    std::string bulletins[2];
    const std::uintmax_t sizes[] = {std::uintmax_t{1} << 30, std::uintmax_t{1} << 40};
    for (int i = 0; i < 2; ++i) {
        std::filesystem::remove("QUIPZ.TXT");
        writeFile("QUIPZ.TXT", "");
        std::filesystem::resize_file("QUIPZ.TXT", sizes[i]);
        RunResult result = run("timeout -s KILL 120 " + clock);
        ASSERT_EQ(result.status, 0) << sizes[i] << " bytes: " << result.output;
        bulletins[i] = readText("QUIPZ.BBS");
    }
    EXPECT_EQ(bulletins[1], bulletins[0]);
    EXPECT_EQ(quipInLine(bulletinLine(bulletins[1], 18)), std::string(80, '\0'));
    EXPECT_EQ(quipInLine(bulletinLine(bulletins[1], 19)), "");
}

// The local time of day decides, not the time in UTC: in a zone east of
// Greenwich in winter and in summer time, on the night its clocks go forward
// (before and after 02:00), and in a zone west of it, where the day in UTC
// has turned already. faketime holds the clock at that local time. The line
// that a clock read in UTC would draw is in the comment.
TEST_F(RunTest, TheLocalTimeOfDaySelectsThePairOutsideUtc) {
    struct Case {
        const char* zone;
        const char* time;
        int n;
    };
    const Case cases[] = {
        {"Europe/Berlin", "2026-12-22 07:56:00.003", 99},    // 06:56 UTC: 95
        {"Europe/Berlin", "2026-06-22 07:56:00.003", 99},    // 05:56 UTC: 91
        {"Europe/Berlin", "2026-03-29 01:30:00.003", 97},    // 00:30 UTC: 93
        {"Europe/Berlin", "2026-03-29 03:30:00.003", 5},     // 01:30 UTC: 97
        {"America/New_York", "2026-12-22 20:00:00.003", 65}, // 01:00 UTC: 3
    };
    writeFile("QUIPZ.TXT", numberedLines(100));
    for (const Case& c : cases) {
        expectPair("env TZ=" + std::string(c.zone) + " " + clockHeldAt(c.time), c.n,
                   std::string(c.zone) + " " + c.time);
    }
}

TEST_F(RunTest, ACompleteRunWritesTheWholeBulletinAndLeavesTheQuipFile) {
    const std::string quips = numberedLines(100);
    writeFile("QUIPZ.TXT", quips);
    writeFile("QUIPZ.BBS", longOldBulletin);
    RunResult result = run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    std::string bulletin = readText("QUIPZ.BBS");
    std::string setup = quipInLine(bulletinLine(bulletin, 18));
    std::string punch = quipInLine(bulletinLine(bulletin, 19));
    EXPECT_EQ(bulletin.size(), bulletinBaseSize + setup.size() + punch.size());
    EXPECT_EQ(bulletin.substr(0, 12), "@CLS@@07@ \r\n");
    EXPECT_EQ(bulletin.substr(bulletin.size() - 14), " @PAUSE@@07@\r\n");
    EXPECT_EQ(readText("QUIPZ.TXT"), quips);
    EXPECT_EQ(entries(), tidy); // no new bulletin's file left beside it
}

// The new bulletin's file of a run that was killed is removed by the next
// run; a name of another form is no file of ours and stays.
TEST_F(RunTest, AFileLeftBehindByAKilledRunIsRemovedByTheNext) {
    writeFile("QUIPZ.TXT", numberedLines(100));
    writeFile(".QUIPZ.BBS.abc123", "half a bulletin");
    writeFile(".QUIPZ.BBS.sysop", "the sysop's");
    RunResult result = run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(entries(), (Names{".QUIPZ.BBS.sysop", "QUIPZ.BBS", "QUIPZ.TXT"}));
}

// A bulletin of two names must change under both: it is written in place.
TEST_F(RunTest, AHardLinkedBulletinChangesUnderBothNames) {
    writeFile("QUIPZ.TXT", numberedLines(100));
    writeFile("QUIPZ.BBS", longOldBulletin);
    std::filesystem::create_hard_link("QUIPZ.BBS", "SECOND.BBS");
    RunResult result = run();
    EXPECT_EQ(result.status, 0);
    std::string bulletin = readText("QUIPZ.BBS");
    EXPECT_TRUE(isWholeBulletin(bulletin)) << bulletin.size() << " bytes";
    EXPECT_EQ(readText("SECOND.BBS"), bulletin);
    EXPECT_EQ(std::filesystem::hard_link_count("QUIPZ.BBS"), 2u);
}

// The Windows build's own cases: a folder its run may not create in, and a
// bulletin another program has open, which Windows moves no file over. The
// Linux build has no such case: a rename replaces an open file, and its
// cases of folders and bits, and of failed and killed runs, are
// faults_e2e_test's (TheFolderAndTheBitsDecideHowTheBulletinIsWritten,
// EveryFailedCallLosesNothing, AKillAtEveryStepLosesNothing). So they are
// built into the Windows build's tests only, not skipped in the others.
#if QUIPZ_WINDOWS_PROGRAM
// A folder the run may not create in still lets it write a bulletin that it
// may write: in place. Only root can run it as another account, nobody.
TEST_F(RunTest, ABulletinInAFolderTheRunMayNotCreateInIsWrittenInPlace) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "run as nobody, which only root can";
    }
    writeFile("QUIPZ.TXT", numberedLines(100));
    writeFile("QUIPZ.BBS", longOldBulletin);
    ASSERT_EQ(chmod("QUIPZ.BBS", 0666), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    std::filesystem::copy_file(binary, "quipz.exe");
    RunResult result = runInDirectory(dir.path(), environment + programAsNobody("./quipz.exe"));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(isWholeBulletin(readText("QUIPZ.BBS")));
    EXPECT_EQ(entries(), (Names{"QUIPZ.BBS", "QUIPZ.TXT", "quipz.exe"}));
}

// Windows moves no file over one that another program has open, as a board
// has the bulletin while it shows it to a caller: the run then writes over it
// in place. The other program is a run whose quip file is this bulletin,
// held by strace at its first read of it.
TEST_F(RunTest, ABulletinAnotherProgramHasOpenIsWrittenOverInPlace) {
    std::filesystem::create_directory("board");
    std::filesystem::create_directory("reader");
    writeFile("board/QUIPZ.TXT", numberedLines(100));
    writeFile("board/QUIPZ.BBS", longOldBulletin);
    const std::string bulletin = std::filesystem::canonical("board/QUIPZ.BBS").string();
    std::filesystem::create_symlink(bulletin, "reader/QUIPZ.TXT");
    HeldRun reader(dir.path() + "/reader", "", "read,pread64", programCommand(binary), bulletin);
    EXPECT_TRUE(reader.held()) << "the reader was not held at its read";
    RunResult result = runInDirectory(dir.path() + "/board", environment + programCommand(binary));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(isWholeBulletin(readText("board/QUIPZ.BBS")));
    EXPECT_EQ(entries("board"), tidy);
    reader.finish(); // strace lets the reader go on, and it ends
}
#endif

TEST_F(RunTest, AnEmptyQuipFileGivesEmptyLines) {
    writeFile("QUIPZ.TXT", "");
    RunResult result = run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(readFile("QUIPZ.BBS").size(), bulletinBaseSize);
}

// A one-liner's punch line is empty: the bulletin shows its one line.
TEST_F(RunTest, AOneLinerShowsItsOneLine) {
    std::string lines;
    for (int quip = 1; quip <= 50; ++quip) {
        lines += "one-liner " + std::to_string(quip) + "\r\n\r\n";
    }
    writeFile("QUIPZ.TXT", lines);
    RunResult result = run();
    EXPECT_EQ(result.status, 0);
    std::string bulletin = readText("QUIPZ.BBS");
    EXPECT_EQ(quipInLine(bulletinLine(bulletin, 18)).rfind("one-liner ", 0), 0u) << bulletin;
    EXPECT_EQ(quipInLine(bulletinLine(bulletin, 19)), "");
}

TEST_F(RunTest, AQuipFileInLowerCaseIsFound) {
    writeFile("quipz.txt", "setup\r\npunch\r\n");
    RunResult result = run(clockHeldAt("2026-12-22 00:00:00.003"));
    EXPECT_EQ(result.status, 0);
    std::string bulletin = readText("QUIPZ.BBS");
    EXPECT_EQ(quipInLine(bulletinLine(bulletin, 18)), "setup");
    EXPECT_EQ(quipInLine(bulletinLine(bulletin, 19)), "punch");
}

TEST_F(RunTest, AHangupEndsTheRunUnlessItWasIgnoredAtStart) {
    if (windowsProgram) {
        GTEST_SKIP() << "a hangup is a signal of POSIX systems";
    }
    writeFile("QUIPZ.TXT", numberedLines(100));
    // The hangup comes during the splash screen's one-second wait; the shell
    // execs the program, so $$ is its process.
    const std::string hangupSoon = "(sleep 0.3; kill -HUP $$) & ";
    RunResult ended = runInDirectory(dir.path(), hangupSoon + environment + programCommand(binary));
    EXPECT_EQ(ended.status, 255);
    EXPECT_EQ(ended.output, "");
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));

    // As under nohup: the hangup stays ignored and the run completes.
    RunResult ignored = runInDirectory(dir.path(), "trap '' HUP; " + hangupSoon + environment +
                                                       programCommand(binary));
    EXPECT_EQ(ignored.status, 0);
    EXPECT_TRUE(fileExists("QUIPZ.BBS"));
}

// --help and --version answer on standard output and touch nothing: not the
// quip file, not yesterday's bulletin, not even a missing quip file. On
// Windows "/?" is --help, and the usage names the README of the ZIP in
// place of the manual page.
TEST_F(RunTest, HelpAndVersionAloneAnswerAndTouchNoFile) {
    struct Case {
        const char* argument;
        std::string redirect;
        bool quipFile;
        int status;
        std::string output;
    };
    const std::string version = "quipz " QUIPZ_VERSION "\n";
    const std::string usage = "Usage: quipz [--help | --version]\n";
    const std::string full = fullDeviceIn(dir.path());
    std::vector<Case> cases = {
        {"--help", "", true, 0, usage},
        {"--version", "", true, 0, version},
        {"--help", "", false, 0, usage},
        {"--version", "", false, 0, version},
        // Text that cannot be stored is no success.
        {"--help", " >" + full, true, 101, ""},
        {"--version", " >" + full, true, 101, ""},
    };
    if (windowsProgram) {
        cases.push_back({"'/?'", "", true, 0, usage});
        cases.push_back({"'/?'", "", false, 0, usage});
    }
    const std::string quips = numberedLines(100);
    const std::string oldBulletin = "yesterday's bulletin\r\n";
    for (const Case& c : cases) {
        std::filesystem::remove("QUIPZ.TXT");
        if (c.quipFile) {
            writeFile("QUIPZ.TXT", quips);
        }
        writeFile("QUIPZ.BBS", oldBulletin);
        const auto before = std::filesystem::last_write_time("QUIPZ.BBS") - std::chrono::hours(24);
        std::filesystem::last_write_time("QUIPZ.BBS", before);
        RunResult result = runInDirectory(dir.path(), environment + programCommand(binary) + " " +
                                                          c.argument + c.redirect);
        const std::string what =
            std::string(c.argument) + c.redirect + (c.quipFile ? "" : " without a quip file");
        EXPECT_EQ(result.status, c.status) << what;
        EXPECT_EQ(result.output.substr(0, c.output.size()), c.output) << what;
        if (c.output == version) {
            EXPECT_EQ(result.output, version);
        }
        if (c.output == usage) {
            const char* more = windowsProgram ? "See README.TXT" : "See quipz(1)";
            EXPECT_NE(result.output.find(more), std::string::npos) << what << ": " << result.output;
        }
        EXPECT_EQ(readText("QUIPZ.BBS"), oldBulletin) << what;
        EXPECT_EQ(std::filesystem::last_write_time("QUIPZ.BBS"), before) << what;
        if (c.quipFile) {
            EXPECT_EQ(readText("QUIPZ.TXT"), quips) << what;
        }
        Names expected = c.quipFile ? tidy : Names{"QUIPZ.BBS"};
        if (full.starts_with(dir.path())) {
            expected.push_back("full"); // the test's own device, made before the runs
        }
        EXPECT_EQ(entries(), expected) << what << ": a file was made";
    }
}

// Every other argument is ignored, as a board's event may pass its own: the
// run makes the bulletin. The runs go side by side, each in a folder of its
// own, since each waits a second in its splash screen. "/?" alone is one of
// them but on Windows, where it asks for help.
TEST_F(RunTest, OtherArgumentsAreIgnored) {
    std::vector<std::string> argumentLists = {
        "--help --version", "--version x", "x --help", "-h",    "-V",
        "--HELP",           "--help=",     "''",       "1 2 3", "'/?' x",
    };
    if (!windowsProgram) {
        argumentLists.push_back("'/?'");
    }
    const std::string quips = numberedLines(100);
    std::string script;
    for (std::size_t i = 0; i < argumentLists.size(); ++i) {
        const std::string folder = "run" + std::to_string(i);
        std::filesystem::create_directory(folder);
        writeFile(folder + "/QUIPZ.TXT", quips);
        writeFile(folder + "/QUIPZ.BBS", "yesterday's bulletin\r\n");
        script += "(cd " + folder + " && " + programCommand(binary) + " " + argumentLists[i] +
                  " >stdout; echo $? >status) & ";
    }
    RunResult result = runInDirectory(dir.path(), script + "wait");
    ASSERT_EQ(result.status, 0);
    for (std::size_t i = 0; i < argumentLists.size(); ++i) {
        const std::string folder = "run" + std::to_string(i);
        const std::string& arguments = argumentLists[i];
        EXPECT_EQ(readText(folder + "/status"), "0\n") << arguments;
        EXPECT_EQ(readText(folder + "/stdout"), "") << arguments;
        std::string bulletin = readText(folder + "/QUIPZ.BBS");
        EXPECT_EQ(bulletin.substr(0, 12), "@CLS@@07@ \r\n") << arguments;
        EXPECT_EQ(readText(folder + "/QUIPZ.TXT"), quips) << arguments;
    }
}

// Failures: each keeps the quip file, and an existing bulletin where the
// failure comes before the create.
class FailingRunTest : public RunTest {
  protected:
    void SetUp() override { writeFile("QUIPZ.BBS", oldBulletin); }
    void expectBulletinKept() { EXPECT_EQ(readText("QUIPZ.BBS"), oldBulletin); }
    const std::string oldBulletin = "yesterday's bulletin\r\n";
    const std::string quips = numberedLines(100);
};

TEST_F(FailingRunTest, NoQuipFileIs002) {
    expectFailure(run(), 2, "Runtime error 002 at 0002:0010.\r\n");
    expectBulletinKept();
}

TEST_F(FailingRunTest, AQuipFileThatIsADirectoryIs005) {
    ASSERT_EQ(mkdir("QUIPZ.TXT", 0755), 0);
    expectFailure(run(), 5, "Runtime error 005 at 0002:0010.\r\n");
    expectBulletinKept();
}

TEST_F(FailingRunTest, TooManyOpenFilesIs004) {
    if (windowsProgram) {
        GTEST_SKIP() << "wine itself fails under a low descriptor limit; "
                        "the Windows error table's test covers code 4";
    }
    writeFile("QUIPZ.TXT", quips);
    // Beside standard input, output and error one descriptor is left: the
    // program loads and the quip file opens, but the bulletin needs a second
    // file open at the same time.
    expectFailure(run("prlimit --nofile=4"), 4, "Runtime error 004 at 0003:0010.\r\n");
    expectBulletinKept();
    EXPECT_EQ(readText("QUIPZ.TXT"), quips);
}

TEST_F(FailingRunTest, AReadOnlyBulletinIs005ForAnOrdinaryUser) {
    writeFile("QUIPZ.TXT", quips);
    ASSERT_EQ(chmod("QUIPZ.BBS", 0444), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    if (geteuid() == 0) {
        // Root may write anything (wine running as root, too, ignores the
        // read-only attribute); run as nobody, from a copy of the program
        // that nobody can reach.
        const std::string copy = windowsProgram ? "quipz.exe" : "quipz";
        std::filesystem::copy_file(binary, copy);
        RunResult result = runInDirectory(dir.path(), environment + programAsNobody("./" + copy));
        expectFailure(result, 5, "Runtime error 005 at 0003:0010.\r\n");
    } else {
        expectFailure(run(), 5, "Runtime error 005 at 0003:0010.\r\n");
    }
    expectBulletinKept();
    EXPECT_EQ(readText("QUIPZ.TXT"), quips);
}

// A bulletin that is the quip file under another name is never written.
TEST_F(FailingRunTest, ABulletinThatIsTheQuipFileIs005) {
    std::filesystem::remove("QUIPZ.BBS");
    writeFile("QUIPZ.TXT", quips);
    std::filesystem::create_hard_link("QUIPZ.TXT", "QUIPZ.BBS");
    expectFailure(run(), 5, "Runtime error 005 at 0003:0010.\r\n");
    EXPECT_EQ(readText("QUIPZ.TXT"), quips);
    EXPECT_EQ(entries(), tidy);
}

// A run that fails or is killed once the whole new bulletin is written, as
// it flushes it to the disk before the move (wine's flush is the run's one
// fsync, which strace fails or kills), leaves yesterday's bulletin whole and
// no file of its own. (The Linux build's faults are in faults_e2e_test; this
// case is the Windows build's only, as the two above.)
#if QUIPZ_WINDOWS_PROGRAM
TEST_F(FailingRunTest, AFailedOrKilledRunAfterTheWriteLeavesYesterdaysBulletin) {
    struct Case {
        const char* inject;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"error=ENOSPC", 101, "Runtime error 101 at 0004:0020.\r\n"},
        {"signal=SIGKILL", 128 + SIGKILL, ""},
    };
    writeFile("QUIPZ.TXT", quips);
    for (const Case& c : cases) {
        RunResult result = run(
            std::string("strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:") + c.inject);
        EXPECT_EQ(result.status, c.status) << c.inject;
        EXPECT_EQ(result.output, c.output) << c.inject;
        expectBulletinKept();
        EXPECT_EQ(entriesOnceTidy(), tidy) << c.inject;
    }
}
#endif

TEST_F(FailingRunTest, AFullDiskIs101) {
    writeFile("QUIPZ.TXT", quips);
    std::filesystem::remove("QUIPZ.BBS");
    ASSERT_EQ(symlink(fullDeviceIn(dir.path()).c_str(), "QUIPZ.BBS"), 0);
    // The whole bulletin fits the buffer, so the failure shows at its close.
    expectFailure(run(), 101, "Runtime error 101 at 0004:0020.\r\n");
    EXPECT_EQ(readText("QUIPZ.TXT"), quips);
}

} // namespace
