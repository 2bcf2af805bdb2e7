// The built program, run in a scratch directory: from quip file to bulletin,
// and every failure that Linux can produce.

#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string binary = QUIPZ_BINARY;

// What every run is started with. The time zone is fixed so that the clock
// held still by faketime gives the same time of day everywhere. In the
// sanitizer build, faketime's preloaded library would come before the
// sanitizer's, and leak checking at exit needs descriptors that the open-file
// test takes away; the program uses no heap, so neither check is lost.
const std::string environment =
    "export TZ=UTC ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0; exec ";

std::string numberedLines(int count) {
    std::string content;
    for (int i = 1; i <= count; ++i) {
        content += "quip line " + std::to_string(i) + "\r\n";
    }
    return content;
}

std::string asText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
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

class RunTest : public ::testing::Test {
  protected:
    RunResult run(const std::string& prefix = "") {
        return runInDirectory(dir.path(), environment + prefix + " " + shellQuoted(binary));
    }
    void expectFailure(const RunResult& result, int code, const std::string& report) {
        EXPECT_EQ(result.status, code);
        EXPECT_EQ(result.output, report);
    }
    ScratchDir dir;
};

TEST_F(RunTest, TheTimeOfDaySelectsThePair) {
    struct Case {
        const char* time;
        int n;
    };
    // Three digits of seconds' fraction hold the hundredths we mean.
    const Case cases[] = {
        {"00:00:00.003", 1},  {"07:56:00.003", 99}, {"08:00:00.003", 27},
        {"12:34:56.783", 77}, {"23:59:59.993", 81},
    };
    writeFile("QUIPZ.TXT", numberedLines(100));
    for (const Case& c : cases) {
        std::string faketime =
            std::string("env FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '2026-12-22 ") + c.time +
            "'";
        RunResult result = run(faketime);
        ASSERT_EQ(result.status, 0) << c.time << ": " << result.output;
        EXPECT_EQ(result.output, "");
        std::string bulletin = asText(readFile("QUIPZ.BBS"));
        EXPECT_EQ(quipInLine(bulletinLine(bulletin, 18)), "quip line " + std::to_string(c.n))
            << c.time;
        EXPECT_EQ(quipInLine(bulletinLine(bulletin, 19)), "quip line " + std::to_string(c.n + 1))
            << c.time;
    }
}

TEST_F(RunTest, ACompleteRunWritesTheWholeBulletinAndLeavesTheQuipFile) {
    const std::string quips = numberedLines(100);
    writeFile("QUIPZ.TXT", quips);
    writeFile("QUIPZ.BBS", std::string(3000, 'o')); // yesterday's, longer
    RunResult result = run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    std::string bulletin = asText(readFile("QUIPZ.BBS"));
    std::string setup = quipInLine(bulletinLine(bulletin, 18));
    std::string punch = quipInLine(bulletinLine(bulletin, 19));
    EXPECT_EQ(bulletin.size(), 1365 + setup.size() + punch.size());
    EXPECT_EQ(bulletin.substr(0, 12), "@CLS@@07@ \r\n");
    EXPECT_EQ(bulletin.substr(bulletin.size() - 14), " @PAUSE@@07@\r\n");
    EXPECT_EQ(asText(readFile("QUIPZ.TXT")), quips);
}

TEST_F(RunTest, AnEmptyQuipFileGivesEmptyLines) {
    writeFile("QUIPZ.TXT", "");
    RunResult result = run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(readFile("QUIPZ.BBS").size(), 1365u);
}

TEST_F(RunTest, AQuipFileInLowerCaseIsFound) {
    writeFile("quipz.txt", "setup\r\npunch\r\n");
    RunResult result =
        run("env FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '2026-12-22 00:00:00.003'");
    EXPECT_EQ(result.status, 0);
    std::string bulletin = asText(readFile("QUIPZ.BBS"));
    EXPECT_EQ(quipInLine(bulletinLine(bulletin, 18)), "setup");
    EXPECT_EQ(quipInLine(bulletinLine(bulletin, 19)), "punch");
}

TEST_F(RunTest, AHangupEndsTheRunUnlessItWasIgnoredAtStart) {
    writeFile("QUIPZ.TXT", numberedLines(100));
    // The hangup comes during the splash screen's one-second wait; the shell
    // execs the program, so $$ is its process.
    const std::string hangupSoon = "(sleep 0.3; kill -HUP $$) & ";
    RunResult ended = runInDirectory(dir.path(), hangupSoon + environment + shellQuoted(binary));
    EXPECT_EQ(ended.status, 255);
    EXPECT_EQ(ended.output, "");
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));

    // As under nohup: the hangup stays ignored and the run completes.
    RunResult ignored = runInDirectory(dir.path(), "trap '' HUP; " + hangupSoon + environment +
                                                       shellQuoted(binary));
    EXPECT_EQ(ignored.status, 0);
    EXPECT_TRUE(fileExists("QUIPZ.BBS"));
}

// Failures: each keeps the quip file, and an existing bulletin where the
// failure comes before the create.
class FailingRunTest : public RunTest {
  protected:
    void SetUp() override { writeFile("QUIPZ.BBS", oldBulletin); }
    void expectBulletinKept() { EXPECT_EQ(asText(readFile("QUIPZ.BBS")), oldBulletin); }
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
    writeFile("QUIPZ.TXT", quips);
    // Beside standard input, output and error one descriptor is left: the
    // program loads and the quip file opens, but the bulletin needs a second
    // file open at the same time.
    expectFailure(run("prlimit --nofile=4"), 4, "Runtime error 004 at 0003:0010.\r\n");
    expectBulletinKept();
    EXPECT_EQ(asText(readFile("QUIPZ.TXT")), quips);
}

TEST_F(FailingRunTest, AReadOnlyBulletinIs005ForAnOrdinaryUser) {
    writeFile("QUIPZ.TXT", quips);
    ASSERT_EQ(chmod("QUIPZ.BBS", 0444), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    std::string asUser;
    if (geteuid() == 0) {
        // Root may write anything; run as nobody, from a copy of the program
        // that nobody can reach.
        std::filesystem::copy_file(binary, "quipz");
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        RunResult result = runInDirectory(dir.path(), environment + asUser + " ./quipz");
        expectFailure(result, 5, "Runtime error 005 at 0003:0010.\r\n");
    } else {
        expectFailure(run(), 5, "Runtime error 005 at 0003:0010.\r\n");
    }
    expectBulletinKept();
    EXPECT_EQ(asText(readFile("QUIPZ.TXT")), quips);
}

TEST_F(FailingRunTest, AFullDiskIs101) {
    writeFile("QUIPZ.TXT", quips);
    std::filesystem::remove("QUIPZ.BBS");
    ASSERT_EQ(symlink("/dev/full", "QUIPZ.BBS"), 0);
    // The whole bulletin fits the buffer, so the failure shows at its close.
    expectFailure(run(), 101, "Runtime error 101 at 0004:0020.\r\n");
    EXPECT_EQ(asText(readFile("QUIPZ.TXT")), quips);
}

} // namespace
