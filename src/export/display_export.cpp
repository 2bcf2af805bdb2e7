/*
 * Splits a display file into tokens once and hands each to the chosen dialect's functions, between
 * one begin and one end. The dialects reach the output bytes and the colours in force through a
 * shared DialectOutput. RowCount follows the cursor through the same text, so the row total does
 * not depend on the format.
 */
#include "export/display_export.h"

#include "displaycode/display_codes.h"
#include "export/dialects.h"
#include "export/sauce.h"
#include "runtime/ascii_case.h"
#include "screen/console.h"
#include "screen/cursor_step.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr auto formats = std::to_array<ExportFormat>({
    {"ansi", sauceAnsi, "ANSI art, code page 437, with SAUCE", &ansiDialect},
    {"pcboard", saucePcboard, "@X colour codes, with SAUCE", &pcboardDialect},
    {"pipe", 0, "pipe codes (|00-|31, |CL, |PA)", &pipeDialect},
    {"ctrl-a", 0, "Ctrl-A codes", &ctrlADialect},
    {"utf8", 0, "ANSI art in UTF-8, for today's terminals", &utf8Dialect},
    {"html", 0, "a web page of the screen, in its colours", &htmlDialect, true, true},
});

// Where the text puts the cursor, as the view's console moves it (one rule
// for both); the rows are not bounded, so that a file taller than a screen
// counts every row it draws.
struct RowCount {
    std::size_t row = 0;
    std::size_t column = 0;
    std::size_t rows = 0;     // of the screen since the last clear
    std::size_t mostRows = 0; // of any screen

    // A glyph counts in the row it is drawn in, before the cursor moves on, so a wrap or line feed
    // alone adds nothing: 80 glyphs leave row at 1 and rows at 1, and a CR LF and one more glyph
    // then make rows 3.
    void put(std::uint8_t byte) {
        CursorStep step = cursorStep(byte, column, TextBytes::glyphs);
        if (step.glyph) {
            rows = std::max(rows, row + 1);
            mostRows = std::max(mostRows, rows);
        }
        column = step.column;
        row += step.nextRow ? 1 : 0;
    }
    // mostRows stays, so a tall screen before the clear still counts.
    void clear() { row = column = rows = 0; }
};

} // namespace

std::span<const ExportFormat> exportFormats() {
    return formats;
}

const ExportFormat* exportFormatNamed(std::string_view name) {
    // Copied because a string_view need not end in a NUL, and the comparison takes a C string.
    std::string given(name);
    for (const ExportFormat& format : formats) {
        if (sameIgnoringCase(given.c_str(), format.name)) {
            return &format;
        }
    }
    return nullptr;
}

std::string exportFormatNames() {
    std::string names;
    for (const ExportFormat& format : formats) {
        names += (names.empty() ? "" : ", ") + std::string(format.name);
    }
    return names;
}

ExportedFile exportDisplayFile(std::span<const std::uint8_t> file, const ExportFormat& format,
                               const ExportSettings& settings) {
    const DialectWriter& dialect = *format.dialect;
    ExportedFile exported;
    exported.bytes.reserve(file.size() * 2);
    // The colours before the file's first code are the view's: light grey
    // on black.
    DialectOutput out{exported.bytes, file, terminalSetUpAttribute, settings};
    RowCount count;
    dialect.begin(out);
    while (!file.empty()) {
        DisplayToken token = nextDisplayToken(file);
        switch (token.piece) {
        case DisplayPiece::text:
            for (std::uint8_t byte : file.first(token.length)) {
                count.put(byte);
            }
            dialect.text(out, file.first(token.length));
            break;
        case DisplayPiece::clearScreen:
            dialect.clear(out);
            count.clear();
            break;
        case DisplayPiece::pause:
            dialect.pause(out);
            break;
        case DisplayPiece::colour:
            dialect.colour(out, token.attribute);
            // From here on pcboard and pipe repeat these colours after a literal "@" or "|".
            out.current = token.attribute;
            break;
        }
        // Only this local span shrinks; out.file keeps the whole file, which the html dialect
        // reads in its end. The loop finishes only if every token has a length above zero.
        file = file.subspan(token.length);
    }
    dialect.end(out);
    exported.rows = count.mostRows;
    return exported;
}
