/*
 * Follows a clock time to a pair of lines: time to seed, seed to draw, draw to odd line number,
 * line number to setup and punch. The number tests need no file. The file tests share one
 * LineFile, which the fixture binds and closes around each test, clearing the pending code too,
 * since a leftover code would make the next checkIo end the process.
 */
#include "quips/quip_selection.h"
#include "quips/random_generator.h"
#include "runtime/io_status.h"

#include "line_text.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

LineFile quipFile;

TEST(RandomGenerator, GivesTheWorkedValues) {
    struct Case {
        // In the order hour, minute, second, hundredths: {7, 56, 0, 0} seeds 7 * 256 + 56 = 1848.
        TimeOfDay time;
        std::uint32_t seeded;
        std::uint32_t stepped;
        std::uint16_t draw;
        std::uint8_t n;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0, 1, 0, 1},
        {{7, 56, 0, 0}, 1848, 4252566553u, 98, 99},
        {{8, 0, 0, 0}, 2048, 1142958081u, 26, 27},
        {{12, 34, 56, 78}, 944639010u, 3369583787u, 77, 77},
        {{23, 59, 59, 99}, 996349755u, 3535921192u, 81, 81},
    };
    for (const Case& c : cases) {
        RandomGenerator generator;
        seedFromTime(generator, c.time);
        EXPECT_EQ(generator.seed, c.seeded);
        std::uint16_t draw = drawBelow(generator, 99);
        EXPECT_EQ(generator.seed, c.stepped);
        EXPECT_EQ(draw, c.draw);
        EXPECT_EQ(setupLineNumber(draw), c.n);
    }
}

TEST(RandomGenerator, StaysBelowTheRangeAtItsEdges) {
    RandomGenerator generator{0xFFFFFFFFu};
    // The step from 0xFFFFFFFF wraps; the draw must still be below the range.
    EXPECT_LT(drawBelow(generator, 65535), 65535);
    RandomGenerator one{123};
    // A 32-bit seed times 1 stays below 2^32, so the shift leaves 0.
    EXPECT_EQ(drawBelow(one, 1), 0);
}

// Each of the 50 pairs is chosen: the first 49 by two of the 99 draws, the
// last by one, and no draw points at a punch line.
TEST(SetupLineNumber, DrawsEveryPairTwiceAndTheLastOnce) {
    std::map<int, int> draws;
    for (std::uint16_t d = 0; d <= 98; ++d) {
        ++draws[setupLineNumber(d)];
    }
    std::map<int, int> expected;
    for (int n = 1; n <= 97; n += 2) {
        expected[n] = 2;
    }
    expected[99] = 1;
    EXPECT_EQ(draws, expected);
}

// Over a sample of seeds the pairs come up in those proportions: 2 in 99
// for each of the first 49, 1 in 99 for the last.
TEST(SetupLineNumber, FollowsTheDrawsOverManySeeds) {
    constexpr std::uint32_t samples = 99 * 4096;
    std::map<int, std::uint32_t> counts;
    // The largest seed, 405503 * 10007 = 4057868521, still fits 32 bits, so no seed repeats.
    for (std::uint32_t i = 0; i < samples; ++i) {
        RandomGenerator generator{i * 10'007u}; // seeds spread over the whole range
        ++counts[setupLineNumber(drawBelow(generator, 99))];
    }
    // A pair never drawn would have no entry, and the loop below would pass over it.
    ASSERT_EQ(counts.size(), 50u);
    for (const auto& [n, count] : counts) {
        // One draw of the 99 stands for 4096 samples and gives 1.0; the tolerance is about 410
        // samples.
        double share = static_cast<double>(count) * 99 / samples;
        EXPECT_NEAR(share, n == 99 ? 1.0 : 2.0, 0.1) << "n = " << n;
    }
}

class QuipFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clearPendingIoCode();
        bindName(quipFile, "QUIPZ.TXT");
    }
    void TearDown() override {
        // Closed before the code is cleared, so that an error from the close does not reach the
        // next test.
        close(quipFile);
        clearPendingIoCode();
    }
    void givenLines(int count, const std::string& end = "\r\n") {
        std::string content;
        for (int i = 1; i <= count; ++i) {
            content += "line " + std::to_string(i) + end;
        }
        writeFile("QUIPZ.TXT", content);
    }
    void expectPair(std::uint8_t n, const std::string& setup, const std::string& punch) {
        QuipPair pair = readQuipPair(quipFile, n);
        EXPECT_EQ(text(pair.setup), setup) << "n = " << int(n);
        EXPECT_EQ(text(pair.punch), punch) << "n = " << int(n);
        EXPECT_EQ(quipFile.mode, FileMode::reading);
    }
    ScratchDir dir;
};

TEST_F(QuipFileTest, EveryNReadsLinesNAndNPlusOne) {
    givenLines(120);
    for (std::uint8_t n = 1; n <= 99; n += 2) {
        expectPair(n, "line " + std::to_string(n), "line " + std::to_string(n + 1));
    }
}

TEST_F(QuipFileTest, MissingLinesReadEmpty) {
    givenLines(4);
    expectPair(3, "line 3", "line 4");
    // The fifth read is already past the end; it must leave no code pending, or checkIo would end
    // the test process.
    expectPair(5, "", "");
    givenLines(5);
    expectPair(5, "line 5", "");
    writeFile("QUIPZ.TXT", "");
    expectPair(1, "", "");
}

TEST_F(QuipFileTest, CtrlZAfterLineSixEndsTheFile) {
    // The literal is split because "\x1A7" would be read as one longer hex escape.
    writeFile("QUIPZ.TXT", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\x1A"
                           "7\r\n8\r\n");
    expectPair(5, "5", "6");
    expectPair(7, "", "");
}

TEST_F(QuipFileTest, BareLineFeedsMakeOneLongFirstLine) {
    givenLines(30, "\n");
    std::string all;
    for (int i = 1; i <= 30; ++i) {
        all += "line " + std::to_string(i) + "\n";
    }
    // The 30 lines make 231 bytes without a line end; the first read keeps 80 and drops the rest,
    // so the punch line finds nothing.
    expectPair(1, all.substr(0, 80), "");
    expectPair(3, "", "");
}

TEST_F(QuipFileTest, DisplayCodesAreTakenUnchanged) {
    writeFile("QUIPZ.TXT", "Why @0C@red?\r\nBecause @PAUSE@\r\n");
    expectPair(1, "Why @0C@red?", "Because @PAUSE@");
}

// No file is written here, so the probe opening fails; EXPECT_EXIT runs it in a child process,
// which alone ends.
TEST_F(QuipFileTest, SelectingFromAMissingFileEndsTheRunWithCode2) {
    EXPECT_EXIT(selectQuipPair(quipFile), ::testing::ExitedWithCode(2), "");
}

TEST_F(QuipFileTest, SelectingGivesAPairAtAnOddLine) {
    givenLines(100);
    QuipPair pair = selectQuipPair(quipFile);
    std::string setup = text(pair.setup);
    ASSERT_EQ(setup.rfind("line ", 0), 0u);
    int n = std::stoi(setup.substr(5));
    EXPECT_EQ(n % 2, 1);
    EXPECT_EQ(text(pair.punch), "line " + std::to_string(n + 1));
}

} // namespace
