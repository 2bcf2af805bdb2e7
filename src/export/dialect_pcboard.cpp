// "@X" colour codes, "@CLS@" and "@PAUSE@", in code page 437.

#include "export/dialect.h"

namespace {

char upperHexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0x0Fu];
}

// "@X", then the background digit, its high bit the blink, as in the
// display file's own "@BF@".
void writeColour(DialectOutput& out, TextAttribute attribute) {
    appendText(out, "@X");
    out.bytes.push_back(static_cast<std::uint8_t>(upperHexDigit(attribute >> 4)));
    out.bytes.push_back(static_cast<std::uint8_t>(upperHexDigit(attribute)));
}

// A "@" of the text, which a board would read as the start of a code with
// what follows it: the byte, then a code that sets the colours the text has
// already, which ends any code the byte could start.
void writeAt(DialectOutput& out) {
    out.bytes.push_back('@');
    writeColour(out, out.current);
}

void writeText(DialectOutput& out, std::span<const std::uint8_t> text) {
    appendCodePage437Text(out, text, '@', writeAt);
}

constexpr std::string_view clearCode = "@CLS@";
constexpr std::string_view pauseCode = "@PAUSE@";
// Light grey on black, as the board's next text expects.
constexpr std::string_view endCode = "@X07";

} // namespace

extern const DialectWriter pcboardDialect = {
    .begin = writeNothing,
    .text = writeText,
    .colour = writeColour,
    .clear = writeCode<clearCode>,
    .pause = writeCode<pauseCode>,
    .end = writeCode<endCode>,
};
