/*
 * Drives the text-mode console through its public calls and checks the result from two sides: the
 * cells and cursor it keeps, and the frames, bells, sleeps and closes that a fake host records in
 * place of a real terminal. The console's state and `fakeHost` are both global, so the fixture
 * renews them before each test, and loops over several cases restart or clear what would carry
 * over. Rows and columns count from 1. The Ctrl-Break cases that end the process run as death
 * tests, in a child process.
 */
#include "fake_console_host.h"
#include "screen/console.h"
#include "screen_cells.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The span only views the string. A temporary built from a literal lives until the end of the full
// expression, so the result may be passed straight to a call but not kept.
std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string blanks(std::size_t count) {
    return std::string(count, ' ');
}
// `text` filled up with blanks to a row's 80 columns.
std::string padded(std::string text) {
    text.resize(screenColumns, ' ');
    return text;
}

void expectCursor(std::size_t row, std::size_t column) {
    ScreenPosition cursor = consoleCursor();
    EXPECT_EQ(cursor.row, row);
    EXPECT_EQ(cursor.column, column);
}

class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The recordings are emptied before the console starts. Starting adds no frame, so tests
        // can count frames from zero.
        fakeHost = {};
        consoleStart(25, 0x07);
    }
};

TEST_F(ConsoleTest, SetUpWithoutATerminalIs25RowsIn07) {
    fakeHost.terminalRows = 0;
    consoleSetUp();
    EXPECT_EQ(consoleRows(), 25u);
    EXPECT_EQ(consoleAttribute(), 0x07);
    expectCursor(1, 1);
}

TEST_F(ConsoleTest, SetUpTakesTheTerminalsRowsUpToTheLimit) {
    // Pairs of terminal rows and expected console rows: up to 128 the number is taken as it is,
    // and 300 is cut to 128.
    const std::size_t cases[][2] = {{50, 50}, {24, 24}, {1, 1}, {128, 128}, {300, 128}};
    for (const auto& c : cases) {
        fakeHost.terminalRows = c[0];
        consoleSetUp();
        EXPECT_EQ(consoleRows(), c[1]) << c[0];
        EXPECT_EQ(consoleScreenMemory().size, c[1] * rowBytes);
    }
}

TEST_F(ConsoleTest, SetUpStartsInTheAttributeUnderTheCursorWithoutItsBlinkBit) {
    // Pairs of attribute under the cursor and expected attribute. Bit 7 is cleared and the rest
    // stays: 0x9F becomes 0x1F, and 0x80 becomes 0x00.
    const TextAttribute cases[][2] = {{0x07, 0x07}, {0x9F, 0x1F}, {0x1E, 0x1E}, {0x80, 0x00}};
    for (const auto& c : cases) {
        fakeHost.terminalRows = 25;
        fakeHost.cursorAttribute = c[0];
        consoleSetUp();
        EXPECT_EQ(consoleAttribute(), c[1]) << int{c[0]};
        // The last cell of the screen is checked too, because set-up has to fill the cells with
        // the attribute as well as make it current.
        EXPECT_EQ(attributeAt(25, 80), c[1]) << int{c[0]};
    }
}

TEST_F(ConsoleTest, TheSetUpAttributeLosesItsBlinkBit) {
    consoleStart(25, 0x9F);
    EXPECT_EQ(consoleAttribute(), 0x1F);
}

TEST_F(ConsoleTest, TextIsStoredAtTheCursorInTheCurrentAttribute) {
    consoleStart(25, 0x1E);
    consoleWriteText(bytes("Hi"));
    EXPECT_EQ(rowText(1), padded("Hi"));
    EXPECT_EQ(attributeAt(1, 1), 0x1E);
    EXPECT_EQ(attributeAt(1, 2), 0x1E);
    expectCursor(1, 3);
}

// Every byte without a line-output meaning is stored as it is; the terminal
// shows its glyph.
TEST_F(ConsoleTest, ControlBytesOtherThanTheFourAreDrawnAsGlyphs) {
    // The explicit length is needed because the first byte is NUL, where construction from a plain
    // C string would stop. The bytes left out on purpose are 0x07, 0x08, 0x0A and 0x0D.
    const std::string drawn("\x00\x01\x06\x09\x0B\x0C\x0E\x1A\x1B\x7F\xFE\xFF", 12);
    consoleWriteText(bytes(drawn));
    EXPECT_EQ(rowText(1), padded(drawn));
    expectCursor(1, 1 + drawn.size());
    EXPECT_EQ(fakeHost.bells, 0);
}

TEST_F(ConsoleTest, CarriageReturnLineFeedAndBackspaceOnlyMoveTheCursor) {
    struct Case {
        const char* text;
        std::size_t row;
        std::size_t column;
        const char* firstRow;
    };
    // A line feed keeps the column, and a backspace moves left without erasing and stops at column
    // 1. In "abc\b\bX" the cursor goes from column 4 back to 2, X replaces the b, and the cursor
    // ends at column 3 with "aXc" on the row.
    const Case cases[] = {
        {"abc\r", 1, 1, "abc"}, {"abc\n", 2, 4, "abc"},    {"abc\b", 1, 3, "abc"},
        {"\b", 1, 1, ""},       {"abc\b\bX", 1, 3, "aXc"}, {"ab\rX", 1, 2, "Xb"},
        {"a\r\nb", 2, 2, "a"},  {"\n\n\r", 3, 1, ""},
    };
    for (const Case& c : cases) {
        consoleStart(25, 0x07);
        consoleWriteText(bytes(c.text));
        std::string first = c.firstRow;
        EXPECT_EQ(rowText(1), padded(first)) << c.text;
        ScreenPosition cursor = consoleCursor();
        EXPECT_EQ(cursor.row, c.row) << c.text;
        EXPECT_EQ(cursor.column, c.column) << c.text;
    }
}

TEST_F(ConsoleTest, TheBellSoundsAndDrawsNothing) {
    consoleWriteText(bytes("a\ab"));
    EXPECT_EQ(fakeHost.bells, 1);
    EXPECT_EQ(rowText(1), padded("ab"));
}

// As a display file's viewer writes: only the line ends act.
TEST_F(ConsoleTest, GlyphsAreEveryByteButTheLineEnds) {
    std::string drawn;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (byte != '\r' && byte != '\n') {
            drawn += static_cast<char>(byte);
        }
    }
    // 254 bytes are drawn: 70 on row 1, then after the line end 80 on row 2, 80 on row 3 and the
    // last 24 on row 4, which leaves the cursor at column 25. Bell and backspace are among the
    // first 70, so the bell count of 0 shows they were drawn.
    consoleWriteGlyphs(bytes(drawn.substr(0, 70) + "\r\n" + drawn.substr(70)));
    EXPECT_EQ(rowText(1), padded(drawn.substr(0, 70)));
    EXPECT_EQ(rowText(2), drawn.substr(70, 80));
    EXPECT_EQ(rowText(3), drawn.substr(150, 80));
    EXPECT_EQ(rowText(4), padded(drawn.substr(230)));
    expectCursor(4, 1 + drawn.size() - 230);
    EXPECT_EQ(fakeHost.bells, 0);
    EXPECT_EQ(fakeHost.frames.size(), 1u);
}

TEST_F(ConsoleTest, WritingPastColumn80GoesOnAtColumn1OfTheNextRow) {
    consoleWriteText(bytes(std::string(79, 'x')));
    expectCursor(1, 80);
    // Filling column 80 moves the cursor to the next row at once; the wrap does not wait for
    // another character.
    consoleWriteText(bytes("y"));
    expectCursor(2, 1);
    consoleWriteText(bytes("z"));
    EXPECT_EQ(rowText(1), padded(std::string(79, 'x') + 'y'));
    EXPECT_EQ(rowText(2), padded("z"));
}

TEST_F(ConsoleTest, ALineFeedOnTheBottomRowScrollsTheWholeScreen) {
    for (std::size_t rows : {25u, 50u}) {
        consoleStart(rows, 0x07);
        consoleWriteText(bytes("top\r\nsecond"));
        // Row 2 is already in use, so rows - 2 line ends reach the bottom row: 23 of them on a
        // 25-row screen.
        for (std::size_t i = 2; i < rows; ++i) {
            consoleEndLine();
        }
        consoleWriteText(bytes("bottom"));
        expectCursor(rows, 7);
        consoleSetForeground(14); // the new row takes the current attribute
        consoleWriteText(bytes("\n"));
        expectCursor(rows, 7);
        EXPECT_EQ(rowText(1), padded("second")) << rows;
        EXPECT_EQ(rowText(rows - 1), padded("bottom")) << rows;
        // Scrolled cells bring their attributes along; only the newly opened row gets 0x0E.
        EXPECT_EQ(attributeAt(rows - 1, 1), 0x07);
        EXPECT_EQ(rowText(rows), blanks(80)) << rows;
        for (std::size_t column = 1; column <= 80; ++column) {
            EXPECT_EQ(attributeAt(rows, column), 0x0E);
        }
    }
}

TEST_F(ConsoleTest, WrappingOnTheBottomRowScrolls) {
    for (int i = 0; i < 24; ++i) {
        consoleEndLine();
    }
    // The 80th character wraps from row 25 and scrolls immediately, so the full row is already on
    // row 24 when the write returns.
    consoleWriteText(bytes(std::string(80, 'w')));
    expectCursor(25, 1);
    EXPECT_EQ(rowText(24), std::string(80, 'w'));
    EXPECT_EQ(rowText(25), blanks(80));
}

TEST_F(ConsoleTest, ClearingBlanksEveryRowInTheCurrentAttributeAndSendsTheCursorHome) {
    for (std::size_t rows : {25u, 50u}) {
        consoleStart(rows, 0x1F);
        consoleWriteText(bytes("\r\n\r\nsome text"));
        consoleSetForeground(14);
        // The earlier write left a frame, and `consoleStart` does not reset the host, so the list
        // is emptied to count the clear's frame alone.
        fakeHost.frames.clear();
        consoleClear();
        expectCursor(1, 1);
        for (std::size_t row = 1; row <= rows; ++row) {
            EXPECT_EQ(rowText(row), blanks(80)) << row;
            for (std::size_t column = 1; column <= 80; ++column) {
                ASSERT_EQ(attributeAt(row, column), 0x1E) << row << "," << column;
            }
        }
        ASSERT_EQ(fakeHost.frames.size(), 1u);
        EXPECT_TRUE(fakeHost.frames[0].clearFirst);
    }
}

// The host tells the picture from the background by what the screen was
// last cleared in, not by the attribute of the moment.
TEST_F(ConsoleTest, EveryFrameTellsWhatTheScreenWasLastClearedIn) {
    consoleStart(25, 0x9F);
    consoleSetForeground(14);
    consoleWriteText(bytes("yellow"));
    consoleSetAttribute(0x4E);
    consoleClear();
    consoleSetForeground(15);
    consoleEndLine();
    // The write, the clear and the line end give one frame each; setting colours gives none. The
    // first frame reports 0x1F although the current attribute was already 0x1E.
    ASSERT_EQ(fakeHost.frames.size(), 3u);
    EXPECT_EQ(fakeHost.frames[0].clearedAttribute, 0x1F);
    EXPECT_EQ(fakeHost.frames[1].clearedAttribute, 0x4E);
    EXPECT_EQ(fakeHost.frames[2].clearedAttribute, 0x4E);
}

TEST_F(ConsoleTest, SettingTheForegroundKeepsTheBackgroundAndTurnsBlinkOff) {
    struct Case {
        TextAttribute before;
        std::uint8_t colour;
        TextAttribute after;
    };
    // The high digit stays and the low digit becomes the colour: 0x1F with colour 14 gives 0x1E.
    const Case cases[] = {
        {0x07, 14, 0x0E}, {0x1F, 14, 0x1E}, {0x70, 0, 0x70}, {0x4E, 15, 0x4F}, {0x00, 9, 0x09},
    };
    for (const Case& c : cases) {
        consoleStart(25, c.before);
        consoleSetForeground(c.colour);
        EXPECT_EQ(consoleAttribute(), c.after) << int(c.before) << " " << int(c.colour);
    }
}

// A cell stored straight into screen memory shows with the next operation;
// the wait shows it before it begins.
TEST_F(ConsoleTest, TheWaitShowsScreenMemoryBeforeItBegins) {
    // The buffer is a view of the console's own memory, with the character at byte 0 and its
    // attribute at byte 1. Storing there makes no frame by itself.
    VideoBuffer memory = consoleScreenMemory();
    memory.bytes[0] = 'M';
    memory.bytes[1] = 0x1F;
    consoleWait(1000);
    ASSERT_EQ(fakeHost.sleeps, std::vector<std::uint32_t>{1000});
    ASSERT_EQ(fakeHost.framesBeforeSleep[0], 1u);
    EXPECT_EQ(fakeHost.frames[0].cells[0], 'M');
    EXPECT_EQ(fakeHost.frames[0].cells[1], 0x1F);
}

TEST_F(ConsoleTest, EveryWriteIsShownOnceWithTheCursorAfterIt) {
    consoleWriteText(bytes("one\r\ntwo"));
    consoleEndLine();
    // A write gives one frame however many lines it holds, with the cursor where the whole text
    // ended.
    ASSERT_EQ(fakeHost.frames.size(), 2u);
    EXPECT_EQ(fakeHost.frames[0].cursor.row, 2u);
    EXPECT_EQ(fakeHost.frames[0].cursor.column, 4u);
    EXPECT_FALSE(fakeHost.frames[0].clearFirst);
    EXPECT_EQ(fakeHost.frames[1].cursor.row, 3u);
    EXPECT_EQ(fakeHost.frames[1].cursor.column, 1u);
}

TEST_F(ConsoleTest, CloseWithoutCtrlBreakPutsTheTerminalBack) {
    consoleClose();
    EXPECT_EQ(fakeHost.closes, 1);
    EXPECT_EQ(fakeHost.typeAheadDrops, 0);
}

// Ctrl-Break: after the write it came during, the type-ahead is dropped,
// "^C" and a line end go to the cursor in the current attribute, the
// terminal is put back and the run ends with 255.
TEST_F(ConsoleTest, CtrlBreakActsAfterTheNextWrite) {
    // The break ends the process, so the statement runs in a child and the pattern is matched
    // against its stderr. The line ends take the cursor to row 2 and then row 3; "^C" and its own
    // line end leave it at 4,1, with both characters above in 0x0E.
    EXPECT_EXIT(
        {
            consoleStart(25, 0x07);
            consoleSetForeground(14);
            consoleEndLine();
            fakeHost.breakPressed = true;
            consoleEndLine(); // cursor to row 3, then the break
        },
        ::testing::ExitedWithCode(255), "closed: cursor 4,1; drops 1; above \\^C 0E 0E");
}

TEST_F(ConsoleTest, CtrlBreakActsAtClose) {
    EXPECT_EXIT(
        {
            consoleStart(25, 0x07);
            consoleWriteText(bytes("status\r\n"));
            fakeHost.breakPressed = true;
            consoleClose();
        },
        ::testing::ExitedWithCode(255), "closed: cursor 3,1; drops 1; above \\^C 07 07");
}

TEST_F(ConsoleTest, NoBreakIsActedOnBeforeAWrite) {
    fakeHost.breakPressed = true;
    consoleClear();
    consoleWait(1);
    consoleSetForeground(14);
    // Clearing, waiting and setting a colour leave the break pending. Acting on it would have
    // ended the test process before this check.
    EXPECT_TRUE(fakeHost.breakPressed);
}

} // namespace
