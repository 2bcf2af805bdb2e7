#include "screen/crunched_image.h"

#include <cstddef>

namespace {

constexpr std::uint8_t blank = 0x20;
constexpr TextAttribute foregroundBits = 0x0F;
constexpr TextAttribute backgroundBits = 0x70;
constexpr TextAttribute blinkBit = 0x80;

// What one call carries from byte to byte. Positions are wider than the
// 16-bit destination: a long stream can address far past any real screen,
// and those cells must be recognised as outside, not wrapped back onto it.
struct Expansion {
    VideoBuffer target;
    TextAttribute attribute;
    std::size_t lineStart;
    std::size_t writePosition;
};

// A cell that does not fit wholly in the buffer is dropped rather than ending
// the expansion, so that a next-line code can still bring later lines back
// into view.
void storeCell(Expansion& state, std::uint8_t character) {
    const std::size_t position = state.writePosition;
    if (position < state.target.size && state.target.size - position >= 2) {
        state.target.bytes[position] = character;
        state.target.bytes[position + 1] = state.attribute;
    }
    state.writePosition += 2;
}

void storeRun(Expansion& state, std::uint8_t count, std::uint8_t character) {
    for (unsigned cell = 0; cell <= count; ++cell) {
        storeCell(state, character);
    }
}

// The codes without operands; everything below the literals and apart from
// the two run codes.
void applyCode(Expansion& state, std::uint8_t code) {
    if (code < crunchedCode::background) {
        state.attribute = static_cast<TextAttribute>((state.attribute & ~foregroundBits) | code);
    } else if (code < crunchedCode::nextLine) {
        const auto colour = static_cast<TextAttribute>((code - crunchedCode::background) << 4);
        state.attribute = static_cast<TextAttribute>((state.attribute & ~backgroundBits) | colour);
    } else if (code == crunchedCode::nextLine) {
        // From the line start, not from where writing got to: rows stay
        // aligned at the destination's column whatever their length.
        state.lineStart += rowBytes;
        state.writePosition = state.lineStart;
    } else if (code == crunchedCode::blink) {
        state.attribute = static_cast<TextAttribute>(state.attribute ^ blinkBit);
    }
    // 0x1C-0x1F are reserved and do nothing.
}

} // namespace

// Draws the first `length` bytes of the stream at `source` into `target`,
// with the image's top-left cell at byte position `destination`; every line
// of the image starts at the destination's column.
//
// - The attribute is 0x00 (black on black) at the start of every call.
// - Exactly `length` bytes are read, each once; a length of 0 reads nothing
//   and writes nothing. A run code whose operands do not fit in the length
//   draws nothing and ends the expansion.
// - Only cells are written; the rest of the buffer keeps what it held,
//   including the cells that next-line codes pass over.
// - Cells that fall outside `target`, wholly or in part, are skipped: they
//   are not written, and the expansion goes on, so every cell the stream
//   addresses inside the buffer is drawn, as it would be on a larger screen
//   seen through this one. Nothing outside `target.bytes[0, target.size)` is
//   ever written.
// - Cells are two bytes from `destination` on; an odd destination puts the
//   characters in attribute bytes, which is the caller's to avoid.
void expandCrunchedImage(const std::uint8_t* source, std::uint16_t destination,
                         std::uint16_t length, VideoBuffer target) {
    Expansion state{target, 0x00, destination, destination};
    std::size_t next = 0;
    while (next < length) {
        const std::uint8_t byte = source[next++];
        const std::size_t left = length - next;
        if (byte >= crunchedCode::firstLiteral) {
            storeCell(state, byte);
        } else if (byte == crunchedCode::blankRun) {
            // A run whose operands the length cuts off is not guessed at.
            if (left < 1) {
                return;
            }
            storeRun(state, source[next], blank);
            next += 1;
        } else if (byte == crunchedCode::characterRun) {
            if (left < 2) {
                return;
            }
            storeRun(state, source[next], source[next + 1]);
            next += 2;
        } else {
            applyCode(state, byte);
        }
    }
}
