#include "export/dialect.h"

#include "textmode/pc_colours.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

struct StandIn {
    std::uint8_t byte;
    std::uint8_t shown;
};

// A caller's terminal drops NUL, rings at a bell, moves the cursor at a
// backspace or a tab, clears the screen at a form feed (the board's
// terminals do) and starts a sequence at an escape; a Ctrl-Z ends the text
// before a SAUCE record, and many boards stop showing a file there. The PC's other control bytes
// are drawn as their glyphs by the PC's screen and the board's terminals alike.
constexpr auto standIns = std::to_array<StandIn>({
    {0x00, ' '},
    {0x07, smallSquare},
    {0x08, smallSquare},
    {0x09, smallSquare},
    {0x0C, smallSquare},
    {0x1A, smallSquare},
    {0x1B, smallSquare},
});

constexpr std::uint8_t carriageReturn = 0x0D;
constexpr std::uint8_t lineFeed = 0x0A;

// ANSI.SYS homes the cursor at ESC[2J by itself; other terminals do not,
// so the cursor goes home first, by what both read alike.
constexpr std::string_view ansiClear = "\x1b[H\x1b[2J";
constexpr std::string_view ansiReset = "\x1b[0m";

} // namespace

void writeNothing(DialectOutput&) {}

void appendText(DialectOutput& out, std::string_view text) {
    out.bytes.insert(out.bytes.end(), text.begin(), text.end());
}

std::uint8_t textStandIn(std::uint8_t byte) {
    auto found = std::find_if(standIns.begin(), standIns.end(),
                              [byte](const StandIn& s) { return s.byte == byte; });
    return found != standIns.end() ? found->shown : byte;
}

void appendCodePage437Text(DialectOutput& out, std::span<const std::uint8_t> text,
                           std::uint8_t codeStart, void (*writeCodeStart)(DialectOutput&)) {
    for (std::uint8_t byte : text) {
        if (byte == carriageReturn || byte == lineFeed) {
            out.bytes.push_back(byte);
        } else if (writeCodeStart != nullptr && byte == codeStart) {
            writeCodeStart(out);
        } else {
            out.bytes.push_back(textStandIn(byte));
        }
    }
}

void writeCodePage437Text(DialectOutput& out, std::span<const std::uint8_t> text) {
    appendCodePage437Text(out, text);
}

std::vector<std::uint8_t> ansiArtAttribute(TextAttribute attribute) {
    unsigned foreground = attribute & 0x0Fu;
    unsigned background = (attribute >> 4) & 0x07u;
    // Bright foregrounds are "bold" here, not 90-97: the PC ANSI terminals of
    // a board's callers know only the eight colours and high intensity.
    std::string sequence = "\x1b[0;";
    if (foreground >= 8) {
        sequence += "1;";
    }
    sequence += std::to_string(30 + ansiColourOfPc[foreground & 7u]) + ";" +
                std::to_string(40 + ansiColourOfPc[background]);
    if ((attribute & 0x80u) != 0) {
        sequence += ";5";
    }
    sequence += "m";
    return {sequence.begin(), sequence.end()};
}

void writeAnsiColour(DialectOutput& out, TextAttribute attribute) {
    std::vector<std::uint8_t> sequence = ansiArtAttribute(attribute);
    out.bytes.insert(out.bytes.end(), sequence.begin(), sequence.end());
}

void writeAnsiClear(DialectOutput& out) {
    appendText(out, ansiClear);
}

void writeAnsiEnd(DialectOutput& out) {
    appendText(out, ansiReset);
}
