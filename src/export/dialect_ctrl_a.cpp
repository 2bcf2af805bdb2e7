// Ctrl-A codes: byte 1 and a letter or digit, in code page 437.

#include "export/dialect.h"

#include "textmode/pc_colours.h"

#include <array>

namespace {

constexpr std::uint8_t ctrlA = 0x01;

// The letters of the foreground colours, in the ANSI terminal's order.
constexpr auto colourLetters = std::to_array<char>({'K', 'R', 'G', 'Y', 'B', 'M', 'C', 'W'});
static_assert(colourLetters.size() == ansiColourOfPc.size(), "a letter for every colour");

void writeLetter(DialectOutput& out, char code) {
    out.bytes.push_back(ctrlA);
    out.bytes.push_back(static_cast<std::uint8_t>(code));
}

// "N" first, which sets light grey on black with no bright and no blink, so
// that the codes after it say the whole attribute.
void writeColour(DialectOutput& out, TextAttribute attribute) {
    writeLetter(out, 'N');
    writeLetter(out, colourLetters[ansiColourOfPc[attribute & 0x07u]]);
    if ((attribute & 0x08u) != 0) {
        writeLetter(out, 'H');
    }
    writeLetter(out, static_cast<char>('0' + ansiColourOfPc[(attribute >> 4) & 0x07u]));
    if ((attribute & 0x80u) != 0) {
        writeLetter(out, 'I');
    }
}

// Ctrl-A codes have no way to show a Ctrl-A itself.
void writeStandIn(DialectOutput& out) {
    out.bytes.push_back(smallSquare);
}

void writeText(DialectOutput& out, std::span<const std::uint8_t> text) {
    appendCodePage437Text(out, text, ctrlA, writeStandIn);
}

constexpr std::string_view clearCode = "\x01L";
constexpr std::string_view pauseCode = "\x01P";
// Light grey on black, as the board's next text expects.
constexpr std::string_view endCode = "\x01N";

} // namespace

extern const DialectWriter ctrlADialect = {
    .begin = writeNothing,
    .text = writeText,
    .colour = writeColour,
    .clear = writeCode<clearCode>,
    .pause = writeCode<pauseCode>,
    .end = writeCode<endCode>,
};
