// A text screen as a console hands it to whatever shows it.
#pragma once

#include "textmode/code_page_437.h"
#include "textmode/video_buffer.h"

#include <cstddef>
#include <cstdint>

/// The screen as the console holds it: `rows` rows of 80 cells at `cells`
/// (character, then attribute), and the cursor, both counted from 0.
/// `clearedAttribute` is the attribute the screen was last cleared in: a
/// blank of its background is no part of the picture.
struct ScreenImage {
    const std::uint8_t* cells;
    std::size_t rows;
    std::size_t cursorRow;
    std::size_t cursorColumn;
    TextAttribute clearedAttribute = 0x07;
};

/// The row (from 0) below the lowest row of `rows` rows of cells at `cells`
/// that holds anything but blanks on the background of `clearedAttribute`:
/// where the cursor goes at the end of a run, so that what comes next comes
/// below the picture. 0 when nothing is drawn, `rows` when the bottom row
/// holds something. A blank is a character whose glyph is a space (0x00,
/// 0x20, 0xFF); its foreground and blink show nothing. Reads the cells only,
/// so a signal handler may call it.
constexpr std::size_t rowBelowPicture(const std::uint8_t* cells, std::size_t rows,
                                      TextAttribute clearedAttribute) {
    constexpr unsigned backgroundBits = 0x70;
    // From the bottom up: the picture is usually at the top, and the scan
    // stops at its lowest row.
    for (std::size_t row = rows; row > 0; --row) {
        const std::uint8_t* cell = cells + (row - 1) * rowBytes;
        for (std::size_t column = 0; column < screenColumns; ++column, cell += 2) {
            std::uint16_t glyph = codePage437[cell[0]];
            bool blank = glyph == 0x0020 || glyph == 0x00A0;
            if (!blank || (cell[1] & backgroundBits) != (clearedAttribute & backgroundBits)) {
                return row;
            }
        }
    }
    return 0;
}

/// Where the end of a run leaves the cursor on a screen of `rows` rows: at
/// the start of `rowBelow`, the row below the picture (rowBelowPicture);
/// where that is past the last row, on the last row, and one line end there
/// scrolls the screen up a row, so that nothing that follows lands on the
/// picture. Both the ANSI terminal's end and the Windows console's follow it.
struct PictureEnd {
    std::size_t row;
    bool scrollOneRow;
};
constexpr PictureEnd pictureEnd(std::size_t rowBelow, std::size_t rows) {
    return rowBelow < rows ? PictureEnd{rowBelow, false}
                           : PictureEnd{rows > 0 ? rows - 1 : 0, true};
}
