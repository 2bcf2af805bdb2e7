/*
 * Tables of puts are drawn onto a blank ten-row screen, and rowBelowPicture must name the row
 * after the lowest visible one. Each case starts every cell as a space in its cleared attribute
 * and then overwrites single cells, so a case differs from an empty picture only by its puts.
 */
#include "textmode/screen_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Put {
    std::size_t row;
    std::size_t column;
    std::uint8_t character;
    TextAttribute attribute;
};

TEST(RowBelowPicture, IsBelowTheLowestRowThatShowsAnything) {
    struct Case {
        const char* name;
        TextAttribute cleared; // what every cell starts as, with a blank
        std::vector<Put> puts;
        // Counted from 0, so a visible put on row 3 expects 4.
        std::size_t rowBelow;
    };
    const Case cases[] = {
        {"nothing drawn", 0x07, {}, 0},
        {"a letter on the top row", 0x07, {{0, 0, 'A', 0x07}}, 1},
        {"the banner's last row", 0x07, {{0, 5, 0xC4, 0x1F}, {3, 79, ' ', 0x1F}}, 4},
        {"above a cursor that moved on", 0x07, {{7, 0, 'C', 0x0E}}, 8},
        {"a blank in another foreground", 0x07, {{5, 3, ' ', 0x0E}}, 0},
        {"a blinking blank", 0x07, {{5, 3, ' ', 0x87}}, 0},
        {"a NUL and the code page's other blank",
         0x07,
         {{2, 0, 0x00, 0x07}, {4, 1, 0xFF, 0x0C}},
         0},
        {"a blank on another background", 0x07, {{6, 40, ' ', 0x17}}, 7},
        {"a smiley, no blank although a control byte", 0x07, {{2, 0, 0x01, 0x07}}, 3},
        {"the bottom row", 0x07, {{1, 0, 'x', 0x07}, {9, 79, 'y', 0x07}}, 10},
        {"cleared in blue: blue blanks", 0x1F, {{8, 0, ' ', 0x17}}, 0},
        {"cleared in blue: a black blank", 0x1F, {{8, 0, ' ', 0x07}}, 9},
    };
    constexpr std::size_t rows = 10;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> cells(rows * rowBytes);
        for (std::size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = ' ';
            cells[i + 1] = c.cleared;
        }
        for (const Put& put : c.puts) {
            // A cell takes two bytes, the character first: row 3, column 79 lands at 3 * 160 + 158
            // = 638, its attribute at 639.
            cells[put.row * rowBytes + 2 * put.column] = put.character;
            cells[put.row * rowBytes + 2 * put.column + 1] = put.attribute;
        }
        EXPECT_EQ(rowBelowPicture(cells.data(), rows, c.cleared), c.rowBelow) << c.name;
    }
    // With no rows the scan never starts, so the null pointer is not read.
    EXPECT_EQ(rowBelowPicture(nullptr, 0, 0x07), 0u) << "no rows";
}

} // namespace
