#include "screen/splash.h"

#include "fake_console_host.h"
#include "runtime/io_status.h"
#include "screen/console.h"
#include "screen/crunched_image.h"
#include "screen_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string textOf(const auto& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The four rows the image draws, as bytes of code page 437.
std::vector<Bytes> bannerRows() {
    const std::string rule(76, '\xC4');
    const std::string margin(22, ' ');
    return {
        bytesOf(" \xD6" + rule + "\xB7 "),
        bytesOf(" \xBA " + textOf(splashTitle) + " \xFE " + textOf(splashCredit) + " \xBA "),
        bytesOf(" \xBA" + margin + textOf(splashSupport) + margin + "\xBA "),
        bytesOf(" \xD3" + rule + "\xBD "),
    };
}

TEST(SplashImage, DrawsTheFramedBannerOnRows1To4AndPassesOverTheRest) {
    Bytes memory(25 * rowBytes, 0x99);
    expandCrunchedImage(splashImage.data(), 0, static_cast<std::uint16_t>(splashImage.size()),
                        VideoBuffer{memory.data(), memory.size()});
    std::vector<Bytes> rows = bannerRows();
    for (std::size_t row = 0; row < 4; ++row) {
        ASSERT_EQ(rows[row].size(), 80u);
        for (std::size_t column = 0; column < 80; ++column) {
            EXPECT_EQ(memory[row * rowBytes + 2 * column], rows[row][column])
                << row << "," << column;
            EXPECT_EQ(memory[row * rowBytes + 2 * column + 1], 0x1F) << row << "," << column;
        }
    }
    for (std::size_t i = 4 * rowBytes; i < memory.size(); ++i) {
        ASSERT_EQ(memory[i], 0x99) << i;
    }
}

class ShowSplashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fakeHost = {};
        clearPendingIoCode();
    }
};

// The screen afterwards, for a set-up attribute A: the banner in 0x1F on
// rows 1-4, the status text on row 8 in yellow on A's background, blanks in
// A everywhere else, the cursor at row 9, column 1.
TEST_F(ShowSplashTest, LeavesTheScreenAsLaidOut) {
    struct Case {
        TextAttribute setUp;
        std::size_t rows;
        bool cursorOnBottomRow;
        TextAttribute blanks;
        TextAttribute status;
    };
    const Case cases[] = {
        {0x07, 25, false, 0x07, 0x0E}, {0x07, 50, false, 0x07, 0x0E}, {0x9F, 25, false, 0x1F, 0x1E},
        {0x9F, 50, false, 0x1F, 0x1E}, {0x07, 25, true, 0x07, 0x0E},
    };
    std::vector<Bytes> banner = bannerRows();
    const std::size_t statusLength = splashStatusText.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "set-up " << int(c.setUp) << ", " << c.rows << " rows"
                                          << (c.cursorOnBottomRow ? ", cursor low" : ""));
        fakeHost = {};
        consoleStart(c.rows, c.setUp);
        if (c.cursorOnBottomRow) {
            for (std::size_t i = 1; i < c.rows; ++i) {
                consoleEndLine();
            }
        }
        showSplash();
        for (std::size_t row = 1; row <= c.rows; ++row) {
            for (std::size_t column = 1; column <= 80; ++column) {
                std::uint8_t character = 0x20;
                TextAttribute attribute = c.blanks;
                if (row <= 4) {
                    character = banner[row - 1][column - 1];
                    attribute = 0x1F;
                } else if (row == 8 && column <= statusLength) {
                    character = splashStatusText[column - 1];
                    attribute = c.status;
                }
                ASSERT_EQ(charAt(row, column), character) << row << "," << column;
                ASSERT_EQ(attributeAt(row, column), attribute) << row << "," << column;
            }
        }
        ScreenPosition cursor = consoleCursor();
        EXPECT_EQ(cursor.row, 9u);
        EXPECT_EQ(cursor.column, 1u);
        EXPECT_EQ(consoleAttribute(), c.status);
    }
}

TEST_F(ShowSplashTest, ShowsTheBannerBeforeTheOneSecondWait) {
    consoleStart(25, 0x07);
    showSplash();
    ASSERT_EQ(fakeHost.sleeps, std::vector<std::uint32_t>{1000});
    ASSERT_GE(fakeHost.framesBeforeSleep[0], 2u);
    EXPECT_TRUE(fakeHost.frames[0].clearFirst);
    const ShownFrame& beforeWait = fakeHost.frames[fakeHost.framesBeforeSleep[0] - 1];
    EXPECT_EQ(beforeWait.cells[2 * 1], 0xD6);
    EXPECT_EQ(beforeWait.cells[3 * rowBytes + 2 * 1], 0xD3);
    EXPECT_EQ(beforeWait.cells[7 * rowBytes], 0x20); // no status line yet
    EXPECT_EQ(beforeWait.cursor.row, 1u);
    // Eight line ends and the status text: each write shown once.
    EXPECT_EQ(fakeHost.frames.size(), fakeHost.framesBeforeSleep[0] + 9);
}

// The first line end after the wait moves the cursor to row 2; "^C" is
// written there over the banner's left edge and the run ends with 255.
TEST_F(ShowSplashTest, CtrlBreakDuringTheWaitActsAfterTheFirstLineEnd) {
    EXPECT_EXIT(
        {
            consoleStart(25, 0x07);
            fakeHost.breakDuringSleep = true;
            showSplash();
        },
        ::testing::ExitedWithCode(255), "closed: cursor 3,1; drops 1; above \\^C 0E 0E");
}

TEST_F(ShowSplashTest, EachLineEndIsFollowedByTheErrorTest) {
    // No console write fails; a code already pending ends the run at the
    // first line end.
    EXPECT_EXIT(
        {
            consoleStart(25, 0x07);
            failIo(150);
            showSplash();
        },
        ::testing::ExitedWithCode(150), "closed: cursor 2,1");
}

} // namespace
