// A text screen as a console hands it to whatever shows it.
#pragma once

#include <cstddef>
#include <cstdint>

/// The screen as the console holds it: `rows` rows of 80 cells at `cells`
/// (character, then attribute), and the cursor, both counted from 0.
struct ScreenImage {
    const std::uint8_t* cells;
    std::size_t rows;
    std::size_t cursorRow;
    std::size_t cursorColumn;
};
