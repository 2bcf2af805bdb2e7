// The ANSI art for the terminals of today: every byte of the text as the
// UTF-8 form of its glyph, the controls included, since none of them
// reaches the terminal as a byte below the blank.

#include "export/dialect.h"

#include "textmode/code_page_437.h"

namespace {

void writeText(DialectOutput& out, std::span<const std::uint8_t> text) {
    for (std::uint8_t byte : text) {
        if (byte == '\r' || byte == '\n') {
            out.bytes.push_back(byte);
        } else {
            std::uint8_t glyph[maxGlyphBytes];
            out.bytes.insert(out.bytes.end(), glyph, putGlyph(glyph, byte));
        }
    }
}

} // namespace

extern const DialectWriter utf8Dialect = {
    .begin = writeNothing,
    .text = writeText,
    .colour = writeAnsiColour,
    .clear = writeAnsiClear,
    .pause = writeNothing,
    .end = writeAnsiEnd,
};
