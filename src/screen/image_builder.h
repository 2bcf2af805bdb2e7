// Writes a crunched screen image from a readable description of its layout,
// at compile time, instead of as a row of hexadecimal bytes:
//
//   constexpr auto greeting = crunch(
//       foreground(14), background(1),
//       character(0xDA), charRun(0xC4, 7), character(0xBF), nextLine(),
//       character(0xB3), text(" Hello "), character(0xB3), nextLine(),
//       character(0xC0), charRun(0xC4, 7), character(0xD9),
//       nextLines<2>());
//   expandCrunchedImage(greeting.data(), 0, crunchedLength(greeting), screen);
//
// gives a 9 x 3 box, yellow on blue, with " Hello " inside, and moves the line
// start two more rows down. Each piece is the bytes of one or more codes;
// `crunch` lays them end to end into a std::array<std::uint8_t, N>. Every
// piece is consteval: a colour out of range, a run of 0 or more than 256
// cells, or a code byte inside text() stops the compilation, and the error
// names what was wrong.
#pragma once

#include "screen/crunched_image.h"

#include <array>
#include <cstddef>
#include <cstdint>

/// The bytes of one piece of an image, to be laid out by `crunch`.
template <std::size_t N> struct CrunchedPiece { std::array<std::uint8_t, N> bytes; };

namespace imageBuilderFault {
// Deliberately not constexpr: reaching one while an image is being built
// makes the constant evaluation fail, and the compiler quotes the name.
inline void foregroundAbove15() {}
inline void backgroundAbove7() {}
inline void runOfNoCells() {}
inline void runOfMoreThan256Cells() {}
inline void characterAbove255() {}
inline void literalBelow0x20() {}
inline void textNotAStringLiteral() {}
} // namespace imageBuilderFault

/// The foreground colour becomes `colour` (0-15); background and blink stay.
consteval CrunchedPiece<1> foreground(unsigned colour) {
    if (colour > 15) {
        imageBuilderFault::foregroundAbove15();
    }
    return {{static_cast<std::uint8_t>(crunchedCode::foreground + colour)}};
}

/// The background colour becomes `colour` (0-7); foreground and blink stay.
consteval CrunchedPiece<1> background(unsigned colour) {
    if (colour > 7) {
        imageBuilderFault::backgroundAbove7();
    }
    return {{static_cast<std::uint8_t>(crunchedCode::background + colour)}};
}

/// Blink is switched over: on if it was off, off if it was on.
consteval CrunchedPiece<1> blink() {
    return {{crunchedCode::blink}};
}

/// Writing goes on one row below the start of the current line.
consteval CrunchedPiece<1> nextLine() {
    return {{crunchedCode::nextLine}};
}

/// `Count` next-line codes: rows passed over keep what they held.
template <std::size_t Count> consteval CrunchedPiece<Count> nextLines() {
    CrunchedPiece<Count> piece{};
    piece.bytes.fill(crunchedCode::nextLine);
    return piece;
}

/// One cell of `code` (0x20-0xFF), given by its code page 437 value.
consteval CrunchedPiece<1> character(unsigned code) {
    if (code > 0xFF) {
        imageBuilderFault::characterAbove255();
    }
    if (code < crunchedCode::firstLiteral) {
        imageBuilderFault::literalBelow0x20();
    }
    return {{static_cast<std::uint8_t>(code)}};
}

/// One cell per byte of a string literal, in code page 437; "\xBA" and the
/// like give the glyphs above 0x7F. Bytes below 0x20 are codes, not text:
/// use charRun() to put one into a cell.
template <std::size_t N> consteval CrunchedPiece<N - 1> text(const char (&literal)[N]) {
    if (literal[N - 1] != '\0') {
        imageBuilderFault::textNotAStringLiteral();
    }
    CrunchedPiece<N - 1> piece{};
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const auto byte = static_cast<std::uint8_t>(static_cast<unsigned char>(literal[i]));
        if (byte < crunchedCode::firstLiteral) {
            imageBuilderFault::literalBelow0x20();
        }
        piece.bytes[i] = byte;
    }
    return piece;
}

namespace imageBuilderDetail {
// A run code holds one less than the number of cells it draws.
consteval std::uint8_t runCount(unsigned cells) {
    if (cells == 0) {
        imageBuilderFault::runOfNoCells();
    }
    if (cells > 256) {
        imageBuilderFault::runOfMoreThan256Cells();
    }
    return static_cast<std::uint8_t>(cells - 1);
}
template <std::size_t Total, std::size_t N>
consteval void append(std::array<std::uint8_t, Total>& image, std::size_t& next,
                      const CrunchedPiece<N>& piece) {
    for (const std::uint8_t byte : piece.bytes) {
        image[next++] = byte;
    }
}
} // namespace imageBuilderDetail

/// `cells` (1-256) blanks.
consteval CrunchedPiece<2> blankRun(unsigned cells) {
    return {{crunchedCode::blankRun, imageBuilderDetail::runCount(cells)}};
}

/// `cells` (1-256) cells of `code` (0x00-0xFF); the one way to put a
/// character below 0x20 into a cell.
consteval CrunchedPiece<3> charRun(unsigned code, unsigned cells) {
    if (code > 0xFF) {
        imageBuilderFault::characterAbove255();
    }
    return {{crunchedCode::characterRun, imageBuilderDetail::runCount(cells),
             static_cast<std::uint8_t>(code)}};
}

/// Bytes as they are, for what the pieces above do not say: the ignored
/// codes 0x1C-0x1F, or a stream that is deliberately malformed.
template <std::size_t N> consteval CrunchedPiece<N> rawBytes(const std::uint8_t (&bytes)[N]) {
    CrunchedPiece<N> piece{};
    for (std::size_t i = 0; i < N; ++i) {
        piece.bytes[i] = bytes[i];
    }
    return piece;
}

/// The pieces end to end: the image's bytes, as many as the expander is
/// given as its length.
template <std::size_t... N>
consteval std::array<std::uint8_t, (N + ... + 0)> crunch(CrunchedPiece<N>... pieces) {
    static_assert((N + ... + 0) <= 0xFFFF, "a crunched image holds at most 65535 bytes");
    std::array<std::uint8_t, (N + ... + 0)> image{};
    [[maybe_unused]] std::size_t next = 0;
    (imageBuilderDetail::append(image, next, pieces), ...);
    return image;
}

/// The length to give the expander for a built image.
template <std::size_t N>
constexpr std::uint16_t crunchedLength(const std::array<std::uint8_t, N>&) {
    static_assert(N <= 0xFFFF, "a crunched image holds at most 65535 bytes");
    return static_cast<std::uint16_t>(N);
}
