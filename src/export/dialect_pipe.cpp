// Pipe codes: "|00"-"|31" for the colours, "|CL" and "|PA", in code page
// 437.

#include "export/dialect.h"

namespace {

void writeNumber(DialectOutput& out, unsigned number) {
    out.bytes.push_back('|');
    out.bytes.push_back(static_cast<std::uint8_t>('0' + number / 10));
    out.bytes.push_back(static_cast<std::uint8_t>('0' + number % 10));
}

// The foreground by "|00"-"|15", which keeps the background; then the
// background by "|16"-"|23", or "|24"-"|31" with blink. The numbers are the
// PC's colour numbers.
void writeColour(DialectOutput& out, TextAttribute attribute) {
    writeNumber(out, attribute & 0x0Fu);
    writeNumber(out, ((attribute & 0x80u) != 0 ? 24u : 16u) + ((attribute >> 4) & 0x07u));
}

// A "|" of the text, which a board would read as the start of a code with
// what follows it: the byte, then the code of the foreground the text has
// already, which ends any code the byte could start.
void writeBar(DialectOutput& out) {
    out.bytes.push_back('|');
    writeNumber(out, out.current & 0x0Fu);
}

void writeText(DialectOutput& out, std::span<const std::uint8_t> text) {
    appendCodePage437Text(out, text, '|', writeBar);
}

constexpr std::string_view clearCode = "|CL";
constexpr std::string_view pauseCode = "|PA";
// Light grey on black, as the board's next text expects.
constexpr std::string_view endCode = "|07|16";

} // namespace

extern const DialectWriter pipeDialect = {
    .begin = writeNothing,
    .text = writeText,
    .colour = writeColour,
    .clear = writeCode<clearCode>,
    .pause = writeCode<pauseCode>,
    .end = writeCode<endCode>,
};
