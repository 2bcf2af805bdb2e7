#include "runtime/io_status.h"
#include "runtime/report_codes.h"
#include "textfile/line_file.h"

#include "line_text.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include "e2e_fixture.h"
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

LineFile file; // 128 KiB buffer: too large for the stack of a test

class LineFileTest : public ::testing::Test {
  protected:
    void SetUp() override { clearPendingIoCode(); }
    void TearDown() override {
        // Closing comes before clearing: a file open for writing is given up while a code is
        // pending but put in place when none is, and the close can itself leave a new code.
        close(file);
        clearPendingIoCode();
    }
    // A member, so it outlives TearDown: the file is closed before the directory object is
    // destroyed.
    ScratchDir dir;
};

struct ReadCase {
    const char* name;
    // A std::string rather than a C string, because one case holds a NUL in the middle of a line.
    std::string content;
    std::vector<std::string> lines; // what successive reads give
};

std::vector<ReadCase> readCases() {
    const std::string x80(80, 'x');
    const std::string y85(85, 'y');
    const std::string a65535(65535, 'a');
    // A CR that is the last byte of the first read, and of the second one.
    const std::string endOfFirstRead(lineFileFirstReadSize - 1, 'f');
    // With reads of 16384 and then 131072 bytes, the CR lands at offset 147455, the last byte of
    // the second read. Its LF is the first byte of the third, so skipLineEnd has to refill the
    // buffer between the two.
    const std::string endOfSecondRead(lineFileFirstReadSize + lineFileBufferSize - 1, 's');
    // The skip to this line's end drops two whole buffers, since the first two reads give only
    // 147456 of the 200000 bytes.
    const std::string long200k(200000, 'L');
    // The extra empty strings at the end of a case check that reading past the end keeps giving
    // empty lines. Literals with \x1A are broken before "ef" because a hex escape would take in
    // those letters as further digits.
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

// The case name becomes part of the test name, where gtest accepts only letters, digits and
// underscores and refuses duplicates.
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
    // In the long case the third read starts at offset 147456 and the next line at buffer position
    // 52546, which add up to 200002. The last offset repeats because an ended text is not read
    // again, so bufferStart stops moving.
    const Case cases[] = {
        {"CrLf", "ab\r\ncd\r\n", {4, 8, 8}},
        {"LoneCrAndLoneLf", "ab\rc\nd", {3, 6, 6}},
        {"CtrlZ",
         "ab\r\ncd\x1A"
         "ef\r\n",
         {4, 6, 6}},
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
        // bindName resets the handle without releasing it, so the file is closed before the next
        // case binds it.
        close(file);
    }
    EXPECT_EQ(pendingIoCode(), 0);
}

// Past the read limit the text has ended, as in a file that ends there: a
// line that starts before it and runs on past it ends at the limit, and
// what lies beyond is never read. The file is sparse: holes cost no disk.
TEST_F(LineFileTest, WhatLiesPastTheReadLimitIsAfterTheEnd) {
    struct Case {
        const char* name;
        std::uint64_t at; ///< where "X\r\nnext\r\n" is written, after a line of NULs
        std::vector<std::string> lines;
        std::uint64_t endOffset;
    };
    const std::string nuls(80, '\0');
    const Case cases[] = {
        {"before the limit", lineFileReadLimit - 16, {nuls, "next", ""}, lineFileReadLimit - 7},
        {"at the limit", lineFileReadLimit, {nuls, "", ""}, lineFileReadLimit},
        {"far past it", lineFileReadLimit * 4, {nuls, "", ""}, lineFileReadLimit},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("QUIPZ.TXT");
        writeFile("QUIPZ.TXT", "");
        const std::string tail = "X\r\nnext\r\n";
        std::filesystem::resize_file("QUIPZ.TXT", c.at);
        {
            std::FILE* out = std::fopen("QUIPZ.TXT", "r+b");
            ASSERT_NE(out, nullptr);
            ASSERT_EQ(std::fseek(out, 0, SEEK_END), 0);
            ASSERT_EQ(std::fwrite(tail.data(), 1, tail.size(), out), tail.size());
            std::fclose(out);
        }
        bindName(file, "QUIPZ.TXT");
        openForReading(file);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(text(readLine(file, 80)), c.lines[i]) << c.name << ", read " << i + 1;
        }
        EXPECT_EQ(readOffset(file), c.endOffset) << c.name;
        EXPECT_EQ(pendingIoCode(), 0) << c.name;
        close(file);
    }
}

TEST_F(LineFileTest, ReadingTakesAtMostMaxLength) {
    writeFile("QUIPZ.TXT", "abcdef\r\nxy\r\n");
    bindName(file, "QUIPZ.TXT");
    openForReading(file);
    // The limit cuts what is returned, not what is consumed: "def" and the line end are skipped,
    // so the next read starts at "xy".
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
        // A fresh directory for each case, or the directory named QUIPZ.TXT would be in the way of
        // the plain file the third case writes.
        ScratchDir inner;
        // Without this the first case's 2 would stay pending, and openForReading would return
        // before trying the later names.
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
    // createForWriting returns ahead of hostCreate while 101 is pending, so not even an empty file
    // appears.
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));
}

TEST_F(LineFileTest, WritingCutsAnOldFileAndStoresEveryByteAtClose) {
    writeFile("QUIPZ.BBS", std::string(5000, 'o'));
    bindName(file, "QUIPZ.BBS");
    createForWriting(file);
    // The first 131072 bytes are stored as soon as the buffer is full; the other 1000 and the line
    // end wait for close.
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
// Through the POSIX host: a descriptor limit, /dev/full and an endless device.
// The host's own ways of replacing and finding files are tested beside it.

TEST_F(LineFileTest, TooManyOpenFilesGives4) {
    writeFile("QUIPZ.TXT", "x\r\n");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit is lowered, since a process without privileges can raise that again up
    // to the hard one.
    low.rlim_cur = 32;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    // Takes up the remaining descriptors, so that the open below finds none free. The text file
    // has to be written before this.
    for (int fd; (fd = dup(0)) >= 0;) {
        taken.push_back(fd);
    }
    bindName(file, "QUIPZ.TXT");
    openForReading(file);
    // The code is kept and the descriptors and limit are restored before anything is checked, so a
    // failing check cannot leave the process short of descriptors.
    std::uint8_t code = pendingIoCode();
    for (int fd : taken) {
        ::close(fd);
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(file.mode, FileMode::closed);
}

// Reads that never meet a line end nor the end of the file would go on for
// ever; a Ctrl-C stops them. A file whose reads end is read as ever.
TEST_F(LineFileTest, ACtrlCStopsReadsThatNeverEnd) {
    ASSERT_EQ(symlink("/dev/zero", "QUIPZ.TXT"), 0);
    writeFile("SHORT.TXT", "setup\r\npunch\r\n");
    // Noted before the short file is read: its 14 bytes do not fill the first read, so the
    // interrupt is not looked at and the lines arrive as usual.
    noteInterrupt();
    bindName(file, "SHORT.TXT");
    openForReading(file);
    EXPECT_EQ(text(readLine(file, 80)), "setup");
    EXPECT_EQ(text(readLine(file, 80)), "punch");
    EXPECT_EQ(text(readLine(file, 80)), "");
    EXPECT_EQ(pendingIoCode(), 0);
    bindName(file, "QUIPZ.TXT");
    openForReading(file);
    // The first read fills all 16384 bytes with zeros and no line end, so the skip asks for more,
    // sees the interrupt and leaves the code pending. The second call then returns at once.
    readLine(file, 80);
    readLine(file, 80);
    EXPECT_EQ(pendingIoCode(), statusInterrupted);
    EXPECT_TRUE(takeInterrupt());
}

TEST_F(LineFileTest, AFullDiskGives101) {
    ASSERT_EQ(symlink(fullDeviceIn(".").c_str(), "QUIPZ.BBS"), 0);
    bindName(file, "QUIPZ.BBS");
    createForWriting(file);
    ASSERT_EQ(pendingIoCode(), 0);
    writeText(file, bytesOf("x"));
    EXPECT_EQ(pendingIoCode(), 0) << "output waits in the buffer until close";
    close(file);
    EXPECT_EQ(pendingIoCode(), 101);
    EXPECT_EQ(file.mode, FileMode::closed);
}

#endif

} // namespace
