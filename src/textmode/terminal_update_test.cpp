/*
 * Compares the exact bytes built for colours, updates, restores and the end of a run with literal
 * escape sequences. The update tests share a fixture whose `shown` carries over from one build to
 * the next, so the order of builds within a test matters: the first establishes what the terminal
 * shows, and later ones expect only the differences.
 */
#include "textmode/terminal_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string attributeCode(TextAttribute attribute) {
    // The longest colour code, such as ESC[0;97;44;5m, takes 12 bytes.
    std::uint8_t out[16];
    std::uint8_t* end = putAttribute(out, attribute);
    return std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(end - out));
}

TEST(TerminalUpdate, AttributesBecomeSgrColoursInTheTerminalsOrder) {
    // Pairs such as 0x41 tell the two colour orders apart: foreground 1 becomes 34 and background
    // 4 becomes 41, where unmapped numbers would give 31 and 44.
    const std::pair<TextAttribute, const char*> cases[] = {
        {0x07, "\x1b[0;37;40m"},   // light grey on black
        {0x1F, "\x1b[0;97;44m"},   // bright white on blue
        {0x0E, "\x1b[0;93;40m"},   // yellow on black
        {0x1E, "\x1b[0;93;44m"},   // yellow on blue
        {0x41, "\x1b[0;34;41m"},   // blue on red
        {0x64, "\x1b[0;31;43m"},   // red on brown
        {0x35, "\x1b[0;35;46m"},   // magenta on cyan
        {0x23, "\x1b[0;36;42m"},   // cyan on green
        {0x78, "\x1b[0;90;47m"},   // dark grey on light grey
        {0x0C, "\x1b[0;91;40m"},   // light red
        {0x9F, "\x1b[0;97;44;5m"}, // blinking
        {0x80, "\x1b[0;30;40;5m"},
    };
    for (const auto& [attribute, code] : cases) {
        EXPECT_EQ(attributeCode(attribute), code) << int(attribute);
    }
}

// A small screen and the terminal it is shown on.
class UpdateTest : public ::testing::Test {
  protected:
    // Sizes the cells from `rows`, so a test that changes `rows` has to call this again before it
    // puts anything. It leaves `shown` alone.
    void SetUp() override {
        cells.assign(rows * rowBytes, 0);
        for (std::size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = ' ';
            cells[i + 1] = 0x07;
        }
    }
    void put(std::size_t row, std::size_t column, std::uint8_t character, TextAttribute attr) {
        cells[row * rowBytes + 2 * column] = character;
        cells[row * rowBytes + 2 * column + 1] = attr;
    }
    // Each call also updates `shown`, so a second call without puts in between finds no changed
    // cells. The size check here applies to every update the tests build.
    std::string build(bool clearFirst, std::size_t bells = 0) {
        ScreenImage screen{cells.data(), rows, cursorRow, cursorColumn};
        std::size_t size =
            buildTerminalUpdate(screen, terminal, clearFirst, bells, shown, out.data());
        EXPECT_LE(size, maxUpdateBytes);
        return std::string(reinterpret_cast<char*>(out.data()), size);
    }
    std::size_t rows = 2;
    std::size_t cursorRow = 0;
    std::size_t cursorColumn = 0;
    TerminalSize terminal{24, 80};
    std::vector<std::uint8_t> cells;
    // Value-initialised, so `known` starts false and the first build sends every cell that fits.
    ShownScreen shown{};
    // The parentheses make a vector of maxUpdateBytes elements; braces would mean a list holding
    // that one number.
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(maxUpdateBytes);
};

TEST_F(UpdateTest, ClearingSendsEveryCell) {
    put(0, 0, 0xD6, 0x1F);
    put(1, 79, 0x01, 0x1F);
    cursorRow = 1;
    // No cursor move precedes the first glyph, because the erase already homed the cursor. Row 1
    // needs one, since the pen is unknown after column 79. The smiley follows its row's blanks
    // directly and needs only a colour change.
    std::string expected = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[0;97;44m╓\x1b[0;37;40m" +
                           std::string(79, ' ') + "\x1b[2;1H" + std::string(79, ' ') +
                           "\x1b[0;97;44m☺\x1b[2;1H\x1b[?25h";
    EXPECT_EQ(build(true), expected);
}

TEST_F(UpdateTest, OnlyChangedCellsAreSent) {
    build(true);
    EXPECT_EQ(build(false), "\x1b[?25l\x1b[1;1H\x1b[?25h");
    put(1, 4, 'A', 0x0E);
    put(1, 5, 'B', 0x0E);
    put(1, 7, 'C', 0x0E);
    put(0, 0, 0x00, 0x07); // a NUL shows as a blank, but it is a change
    cursorRow = 1;
    cursorColumn = 8;
    // A and B are neighbours and share one move and one colour code. C skips column 6, so it gets
    // a move of its own but keeps the colour. The bell comes after the cells and before the final
    // cursor move.
    EXPECT_EQ(build(false, 1),
              "\x1b[?25l\x1b[1;1H\x1b[0;37;40m \x1b[2;5H\x1b[0;93;40mAB\x1b[2;8HC\a\x1b[2;9H"
              "\x1b[?25h");
    EXPECT_EQ(build(false), "\x1b[?25l\x1b[2;9H\x1b[?25h");
}

TEST_F(UpdateTest, AScreenNotYetShownIsSentWhole) {
    // Without clearFirst nothing homes the cursor, so even the first cell needs an explicit move,
    // and no erase is sent.
    std::string update = build(false);
    EXPECT_EQ(update, "\x1b[?25l\x1b[1;1H\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[2;1H" +
                          std::string(80, ' ') + "\x1b[1;1H\x1b[?25h");
}

TEST_F(UpdateTest, ANarrowTerminalShowsTheLeftPartOfEachRowWithoutWrapping) {
    terminal = {24, 40};
    // Column 60 lies outside the 40 columns, so the cursor is held at column 39, sent as 40.
    cursorColumn = 60;
    for (std::size_t column = 0; column < 80; ++column) {
        put(0, column, static_cast<std::uint8_t>('a' + column % 26), 0x07);
    }
    std::string firstRow;
    for (std::size_t column = 0; column < 40; ++column) {
        firstRow += static_cast<char>('a' + column % 26);
    }
    EXPECT_EQ(build(true), "\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[0;37;40m" + firstRow + "\x1b[2;1H" +
                               std::string(40, ' ') + "\x1b[1;40H\x1b[?25h");
}

TEST_F(UpdateTest, AShortTerminalShowsTheTopRows) {
    terminal = {1, 80};
    // The cursor's row is not on this terminal, so it is shown on row 0 instead.
    cursorRow = 1;
    EXPECT_EQ(build(true), "\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[0;37;40m" + std::string(80, ' ') +
                               "\x1b[1;1H\x1b[?25h");
}

TEST_F(UpdateTest, BellsAreCapped) {
    build(true);
    EXPECT_EQ(build(false, 100),
              "\x1b[?25l" + std::string(maxBellsPerUpdate, '\a') + "\x1b[1;1H\x1b[?25h");
}

TEST_F(UpdateTest, TheLongestUpdateFits) {
    rows = maxScreenRows;
    SetUp();
    // Larger than the screen both ways, so no cell is left out.
    terminal = {1000, 1000};
    // Makes `shown` known, so that the next build skips unchanged cells. Each skipped cell between
    // two changed ones then costs a cursor move.
    build(true);
    // Every other cell changes, each in a colour unlike its neighbour's, with
    // the longest glyphs and the longest colour code.
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < 80; column += 2) {
            put(row, column, 0xC4, column % 4 == 0 ? 0xFF : 0xF7);
        }
    }
    cursorRow = rows - 1;
    cursorColumn = 79;
    // The result is dropped on purpose: the check is the size limit inside build.
    build(false, maxBellsPerUpdate);
}

TEST(TerminalRestore, ResetsColoursShowsTheCursorAndPlacesIt) {
    std::uint8_t out[maxRestoreBytes];
    std::size_t size = buildTerminalRestore(8, 0, TerminalSize{25, 80}, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), "\x1b[0m\x1b[?25h\x1b[9;1H");
    // The last cell of the tallest screen gives the longest move, 9 bytes, for 19 in all.
    size = buildTerminalRestore(127, 79, TerminalSize{9999, 9999}, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), "\x1b[0m\x1b[?25h\x1b[128;80H");
    // Row 8 does not exist on five rows, so the cursor lands on the last, sent as 5.
    size = buildTerminalRestore(8, 0, TerminalSize{5, 80}, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), "\x1b[0m\x1b[?25h\x1b[5;1H");
}

TEST(TerminalEnd, PutsTheCursorBelowThePictureAndScrollsWhereThereIsNoRowLeft) {
    struct Case {
        std::size_t rowBelow;
        TerminalSize terminal;
        const char* bytes;
    };
    // The cases sit on both sides of the limit: row 24 of 25 is still free, while 25 of 25 needs
    // the scroll. A terminal of size 0 gets neither a cursor move nor a line end.
    const Case cases[] = {
        {0, {25, 80}, "\x1b[0m\x1b[?25h\x1b[1;1H"},
        {4, {25, 80}, "\x1b[0m\x1b[?25h\x1b[5;1H"},
        {24, {25, 80}, "\x1b[0m\x1b[?25h\x1b[25;1H"},
        {25, {25, 80}, "\x1b[0m\x1b[?25h\x1b[25;1H\r\n"},
        {4, {4, 40}, "\x1b[0m\x1b[?25h\x1b[4;1H\r\n"},
        {128, {200, 80}, "\x1b[0m\x1b[?25h\x1b[129;1H"},
        {1, {0, 0}, "\x1b[0m\x1b[?25h"},
    };
    for (const Case& c : cases) {
        std::uint8_t out[maxRestoreBytes];
        std::size_t size = buildTerminalEnd(c.rowBelow, c.terminal, out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), c.bytes)
            << c.rowBelow << " of " << c.terminal.rows;
    }
}

} // namespace
