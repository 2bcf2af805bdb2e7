/*
 * Rewrites a board display file as ANSI art in a single pass. nextDisplayToken classifies the
 * front of the remaining bytes, the loop writes what that piece becomes, and the span then shrinks
 * by the token's length. Colour pieces go through ansiArtAttribute, which builds a complete
 * sequence from the attribute alone.
 */
#include "companions/ansi_art.h"

#include "companions/display_codes.h"
#include "textmode/pc_colours.h"

#include <string>

namespace {

void append(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

std::vector<std::uint8_t> ansiArtAttribute(TextAttribute attribute) {
    // Bits 0-3 are the foreground, 4-6 the background, 7 blink: 0x9E gives foreground 14 (bright,
    // table index 6), background 1 and blink.
    unsigned foreground = attribute & 0x0Fu;
    unsigned background = (attribute >> 4) & 0x07u;
    // Bright foregrounds are "bold" here, not 90-97: the PC ANSI terminals of
    // a board's callers know only the eight colours and high intensity.
    std::string sequence = "\x1b[0;";
    // The leading 0 has cleared bold and blink left by an earlier colour, so each is added just
    // where this attribute has it.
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

std::vector<std::uint8_t> ansiArtOf(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size() * 2);
    while (!bytes.empty()) {
        DisplayToken token = nextDisplayToken(bytes);
        switch (token.piece) {
        case DisplayPiece::text:
            out.insert(out.end(), bytes.begin(),
                       bytes.begin() + static_cast<std::ptrdiff_t>(token.length));
            break;
        case DisplayPiece::clearScreen:
            append(out, "\x1b[2J\x1b[H");
            break;
        case DisplayPiece::pause:
            break;
        case DisplayPiece::colour: {
            std::vector<std::uint8_t> sequence = ansiArtAttribute(token.attribute);
            out.insert(out.end(), sequence.begin(), sequence.end());
            break;
        }
        }
        // Needs a token length of at least 1; a zero would keep the loop going for ever.
        bytes = bytes.subspan(token.length);
    }
    append(out, "\x1b[0m");
    return out;
}
