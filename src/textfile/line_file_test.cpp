#include "runtime/io_status.h"
#include "runtime/report_codes.h"
#include "textfile/line_file.h"

#include "line_text.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

LineFile file; // 128 KiB buffer: too large for the stack of a test

#ifndef _WIN32
std::vector<std::string> entries(const char* folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
#endif

class LineFileTest : public ::testing::Test {
  protected:
    void SetUp() override { clearPendingIoCode(); }
    void TearDown() override {
        close(file);
        clearPendingIoCode();
    }
    ScratchDir dir;
};

struct ReadCase {
    const char* name;
    std::string content;
    std::vector<std::string> lines; // what successive reads give
};

std::vector<ReadCase> readCases() {
    const std::string x80(80, 'x');
    const std::string y85(85, 'y');
    const std::string a65535(65535, 'a');
    // A CR that is the last byte of the first read, and of the second one.
    const std::string endOfFirstRead(lineFileFirstReadSize - 1, 'f');
    const std::string endOfSecondRead(lineFileFirstReadSize + lineFileBufferSize - 1, 's');
    const std::string long200k(200000, 'L');
    return {
        {"CrLf", "ab\r\ncd\r\n", {"ab", "cd", "", ""}},
        {"LoneCr", "ab\rcd\r", {"ab", "cd", ""}},
        {"LoneLfIsOrdinary", "ab\ncd\nef", {"ab\ncd\nef", ""}},
        {"CrCrLfIsLineEndThenEmptyLine", "ab\r\r\ncd", {"ab", "", "cd", ""}},
        {"CtrlZEndsTheText",
         "ab\r\ncd\x1A"
         "ef\r\ngh",
         {"ab", "cd", "", ""}},
        {"CtrlZAfterCrIsNotPassed", "ab\r\x1A\ncd", {"ab", "", ""}},
        {"CtrlZInDroppedTail",
         std::string(82, 'z') + "\x1A\r\nnext",
         {std::string(80, 'z'), "", ""}},
        {"Exactly80", x80 + "\r\nnext", {x80, "next"}},
        {"Line85KeepsFirst80", y85 + "\r\nnext", {y85.substr(0, 80), "next"}},
        {"EmptyFile", "", {"", "", ""}},
        {"ShortFileNoLineEnd", "only", {"only", ""}},
        {"NulIsOrdinary", std::string("a\0b\r\n", 5), {std::string("a\0b", 3), ""}},
        {"CrAtEndOfFile", "ab\r", {"ab", ""}},
        {"LongLineAcrossBuffers", long200k + "\r\nnext", {long200k.substr(0, 80), "next"}},
        {"LfAfterCrInNextBuffer", a65535 + "\r\nnext", {a65535.substr(0, 80), "next"}},
        {"LfAfterCrInSecondRead",
         endOfFirstRead + "\r\nnext",
         {endOfFirstRead.substr(0, 80), "next"}},
        {"LfAfterCrInThirdRead",
         endOfSecondRead + "\r\nnext",
         {endOfSecondRead.substr(0, 80), "next"}},
    };
}

// Keeps the test names short: the fixture bytes are no use in a name.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadLineRules : public LineFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadLineRules, GiveTheExpectedLines) {
    const ReadCase& c = GetParam();
    writeFile("QUIPZ.TXT", c.content);
    bindName(file, "QUIPZ.TXT");
    openForReading(file);
    ASSERT_EQ(pendingIoCode(), 0);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(text(readLine(file, 80)), c.lines[i]) << "read " << i + 1;
    }
    EXPECT_EQ(pendingIoCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReadLineRules, ::testing::ValuesIn(readCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Where each read leaves off: the start of the next line, or where the text
// ended, in front of a Ctrl-Z too, and across the buffer's refills.
TEST_F(LineFileTest, TheReadOffsetIsWhereTheNextLineStarts) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::uint64_t> offsets; // after each read
    };
    const std::string long200k(200000, 'L');
    const Case cases[] = {
        {"CrLf", "ab\r\ncd\r\n", {4, 8, 8}},
        {"LoneCrAndLoneLf", "ab\rc\nd", {3, 6, 6}},
        {"CtrlZ", "ab\r\ncd\x1A" "ef\r\n", {4, 6, 6}},
        {"CtrlZInDroppedTail", std::string(82, 'z') + "\x1A\r\n", {82, 82}},
        {"LongLineAcrossBuffers", long200k + "\r\nnext", {200002, 200006, 200006}},
        {"EmptyFile", "", {0, 0}},
    };
    for (const Case& c : cases) {
        writeFile("QUIPZ.TXT", c.content);
        bindName(file, "QUIPZ.TXT");
        EXPECT_EQ(readOffset(file), 0u) << c.name << ": closed";
        openForReading(file);
        EXPECT_EQ(readOffset(file), 0u) << c.name;
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            readLine(file, 80);
            EXPECT_EQ(readOffset(file), c.offsets[i]) << c.name << ", read " << i + 1;
        }
        close(file);
    }
    EXPECT_EQ(pendingIoCode(), 0);
}

TEST_F(LineFileTest, ReadingTakesAtMostMaxLength) {
    writeFile("QUIPZ.TXT", "abcdef\r\nxy\r\n");
    bindName(file, "QUIPZ.TXT");
    openForReading(file);
    EXPECT_EQ(text(readLine(file, 3)), "abc");
    EXPECT_EQ(text(readLine(file, 3)), "xy");
}

TEST_F(LineFileTest, OpeningAgainStartsAtTheFirstByte) {
    writeFile("QUIPZ.TXT", "one\r\ntwo\r\n");
    bindName(file, "QUIPZ.TXT");
    openForReading(file);
    EXPECT_EQ(text(readLine(file, 80)), "one");
    openForReading(file);
    EXPECT_EQ(text(readLine(file, 80)), "one");
}

struct OpenFailure {
    const char* name;
    void (*prepare)();
    std::uint8_t code;
};

TEST_F(LineFileTest, OpenFailuresLeaveTheirCodeAndTheFileClosed) {
    const OpenFailure cases[] = {
        {"missing", [] {}, 2},
        {"directory", [] { ASSERT_TRUE(std::filesystem::create_directory("QUIPZ.TXT")); }, 5},
        {"path through a file", [] { writeFile("QUIPZ.TXT", "x"); }, 3},
    };
    for (const OpenFailure& c : cases) {
        ScratchDir inner;
        clearPendingIoCode();
        c.prepare();
        bindName(file, std::string(c.name) == "path through a file" ? "QUIPZ.TXT/A" : "QUIPZ.TXT");
        openForReading(file);
        EXPECT_EQ(pendingIoCode(), c.code) << c.name;
        EXPECT_EQ(file.mode, FileMode::closed) << c.name;
    }
}

TEST_F(LineFileTest, APendingCodeStopsReadsWritesAndOpens) {
    writeFile("QUIPZ.TXT", "one\r\n");
    bindName(file, "QUIPZ.TXT");
    openForReading(file);
    failIo(101);
    EXPECT_EQ(text(readLine(file, 80)), "");
    failIo(2); // the first failure stays the one reported
    EXPECT_EQ(pendingIoCode(), 101);

    LineFile& out = file;
    bindName(out, "QUIPZ.BBS");
    createForWriting(out);
    EXPECT_EQ(out.mode, FileMode::closed);
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));
}

TEST_F(LineFileTest, WritingCutsAnOldFileAndStoresEveryByteAtClose) {
    writeFile("QUIPZ.BBS", std::string(5000, 'o'));
    bindName(file, "QUIPZ.BBS");
    createForWriting(file);
    const std::string big(lineFileBufferSize + 1000, 'b'); // more than one buffer
    writeText(file, std::span(reinterpret_cast<const std::uint8_t*>(big.data()), big.size()));
    endLine(file);
    close(file);
    EXPECT_EQ(pendingIoCode(), 0);
    EXPECT_EQ(readFile("QUIPZ.BBS"), bytesOf(big + "\r\n"));
}

TEST_F(LineFileTest, ANewBulletinIsCreatedInUpperCase) {
    bindName(file, "QUIPZ.BBS");
    createForWriting(file);
    close(file);
    EXPECT_TRUE(fileExists("QUIPZ.BBS"));
}

#ifndef _WIN32
// The POSIX host's own ways: descriptor and file size limits, /dev/full, the
// lookup that forgives the case of names, and its error numbers.

TEST_F(LineFileTest, TooManyOpenFilesGives4) {
    writeFile("QUIPZ.TXT", "x\r\n");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 32;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = dup(0)) >= 0;) {
        taken.push_back(fd);
    }
    bindName(file, "QUIPZ.TXT");
    openForReading(file);
    std::uint8_t code = pendingIoCode();
    for (int fd : taken) {
        ::close(fd);
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(file.mode, FileMode::closed);
}

TEST_F(LineFileTest, AFailedWriteLeavesTheOldFileWholeAndNoNewFile) {
    const std::string old(300000, 'o');
    writeFile("QUIPZ.BBS", old);
    // Past the file size limit a write stores only part and then fails with
    // EFBIG, as on a disk that fills up in the middle of a write.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    bindName(file, "QUIPZ.BBS");
    createForWriting(file);
    writeText(file, bytesOf(std::string(2000, 'n')));
    close(file);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(pendingIoCode(), 101);
    EXPECT_EQ(readFile("QUIPZ.BBS"), bytesOf(old));
    EXPECT_EQ(entries("."), std::vector<std::string>{"QUIPZ.BBS"});
}

TEST_F(LineFileTest, TheOldFileIsWholeUntilTheClosePutsTheNewOneInItsPlace) {
    writeFile("QUIPZ.BBS", "old");
    bindName(file, "QUIPZ.BBS");
    createForWriting(file);
    const std::string big(lineFileBufferSize + 1000, 'b'); // stored before the close
    writeText(file, bytesOf(big));
    EXPECT_EQ(readFile("QUIPZ.BBS"), bytesOf("old"));
    close(file);
    EXPECT_EQ(pendingIoCode(), 0);
    EXPECT_EQ(readFile("QUIPZ.BBS"), bytesOf(big));
    EXPECT_EQ(entries("."), std::vector<std::string>{"QUIPZ.BBS"});
}

struct ReplaceCase {
    const char* name;
    void (*prepare)();
    std::uint8_t code;
    void (*check)(); ///< after the run; the quip file is checked for every case
};

std::string linkTarget(const char* name) {
    char text[256];
    ssize_t length = readlink(name, text, sizeof text);
    return length < 0 ? "" : std::string(text, static_cast<std::size_t>(length));
}

const std::string oldBulletin = "yesterday's bulletin";

std::vector<ReplaceCase> replaceCases() {
    return {
        {"KeepsTheMode",
         [] {
             writeFile("QUIPZ.BBS", oldBulletin);
             chmod("QUIPZ.BBS", 0604);
         },
         0,
         [] {
             struct stat status {};
             stat("QUIPZ.BBS", &status);
             EXPECT_EQ(status.st_mode & 07777, 0604u);
             EXPECT_EQ(readFile("QUIPZ.BBS"), bytesOf("new"));
         }},
        {"ALinkStaysALinkAndItsTargetIsReplacedInItsFolder",
         [] {
             mkdir("board", 0755);
             writeFile("board/today.bbs", oldBulletin);
             symlink("board/today.bbs", "QUIPZ.BBS");
         },
         0,
         [] {
             EXPECT_EQ(linkTarget("QUIPZ.BBS"), "board/today.bbs");
             EXPECT_EQ(readFile("board/today.bbs"), bytesOf("new"));
             EXPECT_EQ(entries("board"), std::vector<std::string>{"today.bbs"});
         }},
        {"ALinkToALinkIsFollowedToTheEnd",
         [] {
             mkdir("board", 0755);
             writeFile("board/today.bbs", oldBulletin);
             symlink("today.bbs", "board/current");
             symlink("board/current", "QUIPZ.BBS");
         },
         0,
         [] {
             EXPECT_EQ(linkTarget("board/current"), "today.bbs");
             EXPECT_EQ(readFile("board/today.bbs"), bytesOf("new"));
         }},
        {"ADanglingLinkGetsItsTargetMade", [] { symlink("made.bbs", "QUIPZ.BBS"); }, 0,
         [] {
             EXPECT_EQ(linkTarget("QUIPZ.BBS"), "made.bbs");
             EXPECT_EQ(readFile("made.bbs"), bytesOf("new"));
         }},
        {"ALinkIntoAMissingFolderIsPathNotFound", [] { symlink("nowhere/today.bbs", "QUIPZ.BBS"); },
         3,
         [] {
             EXPECT_EQ(entries("."), (std::vector<std::string>{"QUIPZ.BBS", "QUIPZ.TXT"}));
         }},
        {"AFileOfSeveralNamesChangesUnderAll",
         [] {
             writeFile("QUIPZ.BBS", oldBulletin);
             link("QUIPZ.BBS", "other.bbs");
         },
         0, [] { EXPECT_EQ(readFile("other.bbs"), bytesOf("new")); }},
        {"ADeviceIsWrittenInPlace", [] { symlink("/dev/null", "QUIPZ.BBS"); }, 0,
         [] { EXPECT_EQ(linkTarget("QUIPZ.BBS"), "/dev/null"); }},
        {"ReadOnlyByItsBitsIsRefusedEvenToRoot",
         [] {
             writeFile("QUIPZ.BBS", oldBulletin);
             chmod("QUIPZ.BBS", 0444);
         },
         5, [] { EXPECT_EQ(readFile("QUIPZ.BBS"), bytesOf(oldBulletin)); }},
        {"TheQuipFileThroughALinkIsRefused", [] { symlink("QUIPZ.TXT", "QUIPZ.BBS"); }, 5, [] {}},
        {"TheQuipFileUnderASecondNameIsRefused", [] { link("QUIPZ.TXT", "QUIPZ.BBS"); }, 5, [] {}},
        {"AFolderIsRefused", [] { mkdir("QUIPZ.BBS", 0755); }, 5, [] {}},
        {"ANewFileLeftByAKilledRunIsRemoved",
         [] {
             writeFile("QUIPZ.BBS", oldBulletin);
             writeFile(".QUIPZ.BBS.k1lled", "half a bulletin");
         },
         0,
         [] {
             EXPECT_EQ(entries("."), (std::vector<std::string>{"QUIPZ.BBS", "QUIPZ.TXT"}));
         }},
    };
}

void PrintTo(const ReplaceCase& c, std::ostream* out) {
    *out << c.name;
}

class Replacing : public LineFileTest, public ::testing::WithParamInterface<ReplaceCase> {};

LineFile quipFile;

TEST_P(Replacing, KeepsWhatOperatorsRelyOn) {
    const ReplaceCase& c = GetParam();
    writeFile("QUIPZ.TXT", "the quips\r\n");
    c.prepare();
    // As in a run, the quip file is open for reading while the bulletin is
    // written.
    bindName(quipFile, "QUIPZ.TXT");
    openForReading(quipFile);
    ASSERT_EQ(pendingIoCode(), 0);
    bindName(file, "QUIPZ.BBS");
    createForWriting(file);
    writeText(file, bytesOf("new"));
    close(file);
    close(quipFile);
    EXPECT_EQ(pendingIoCode(), c.code);
    c.check();
    EXPECT_EQ(readFile("QUIPZ.TXT"), bytesOf("the quips\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Replacing, ::testing::ValuesIn(replaceCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A run holds its new file locked until the rename: a later run's sweep
// leaves it alone, whatever its age.
TEST_F(LineFileTest, ANewFileThatALivingRunHoldsIsLeftAlone) {
    writeFile(".QUIPZ.BBS.l1ving", "being written");
    int held = ::open(".QUIPZ.BBS.l1ving", O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    bindName(file, "QUIPZ.BBS");
    createForWriting(file);
    close(file);
    ::close(held);
    EXPECT_EQ(pendingIoCode(), 0);
    EXPECT_TRUE(fileExists(".QUIPZ.BBS.l1ving"));
}

// Reads that never meet a line end nor the end of the file would go on for
// ever; a Ctrl-C stops them. A file whose reads end is read as ever.
TEST_F(LineFileTest, ACtrlCStopsReadsThatNeverEnd) {
    ASSERT_EQ(symlink("/dev/zero", "QUIPZ.TXT"), 0);
    writeFile("SHORT.TXT", "setup\r\npunch\r\n");
    noteInterrupt();
    bindName(file, "SHORT.TXT");
    openForReading(file);
    EXPECT_EQ(text(readLine(file, 80)), "setup");
    EXPECT_EQ(text(readLine(file, 80)), "punch");
    EXPECT_EQ(text(readLine(file, 80)), "");
    EXPECT_EQ(pendingIoCode(), 0);
    bindName(file, "QUIPZ.TXT");
    openForReading(file);
    readLine(file, 80);
    readLine(file, 80);
    EXPECT_EQ(pendingIoCode(), statusInterrupted);
    EXPECT_TRUE(takeInterrupt());
}

TEST_F(LineFileTest, AFullDiskGives101) {
    ASSERT_EQ(symlink("/dev/full", "QUIPZ.BBS"), 0);
    bindName(file, "QUIPZ.BBS");
    createForWriting(file);
    ASSERT_EQ(pendingIoCode(), 0);
    writeText(file, bytesOf("x"));
    EXPECT_EQ(pendingIoCode(), 0) << "output waits in the buffer until close";
    close(file);
    EXPECT_EQ(pendingIoCode(), 101);
    EXPECT_EQ(file.mode, FileMode::closed);
}

TEST_F(LineFileTest, NamesInOtherCaseAreFoundWhenTheExactOneIsMissing) {
    writeFile("quipz.txt", "lower\r\n");
    bindName(file, "QUIPZ.TXT");
    openForReading(file);
    ASSERT_EQ(pendingIoCode(), 0);
    EXPECT_EQ(text(readLine(file, 80)), "lower");

    writeFile("QUIPZ.TXT", "upper\r\n");
    openForReading(file);
    EXPECT_EQ(text(readLine(file, 80)), "upper") << "the exact name comes first";
}

TEST_F(LineFileTest, SeveralOtherCaseNamesAreNoMatch) {
    writeFile("quipz.txt", "a\r\n");
    writeFile("Quipz.Txt", "b\r\n");
    bindName(file, "QUIPZ.TXT");
    openForReading(file);
    EXPECT_EQ(pendingIoCode(), 2);
}

TEST_F(LineFileTest, AnExistingBulletinIsRewrittenUnderItsOwnCase) {
    writeFile("quipz.bbs", "old bulletin, longer than the new one");
    bindName(file, "QUIPZ.BBS");
    createForWriting(file);
    writeText(file, bytesOf("new"));
    close(file);
    EXPECT_EQ(readFile("quipz.bbs"), bytesOf("new"));
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));
}

#endif

} // namespace
