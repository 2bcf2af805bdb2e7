/*
 * Splits a display file's bytes into tokens, one a call and with no state kept between calls: the
 * caller moves on by the token's length and asks again. A run of text ends by the same isCode()
 * test that covers the codes nextDisplayToken() looks for first, so a new kind of code has to be
 * added in both places.
 */
#include "companions/display_codes.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint8_t at = '@';

constexpr auto clearScreenCode = std::to_array<std::uint8_t>({'@', 'C', 'L', 'S', '@'});
constexpr auto pauseCode = std::to_array<std::uint8_t>({'@', 'P', 'A', 'U', 'S', 'E', '@'});

// Both cases: a board that takes "@0C@" takes "@0c@" alike.
int hexDigit(std::uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        return byte - '0';
    }
    if (byte >= 'A' && byte <= 'F') {
        return byte - 'A' + 10;
    }
    if (byte >= 'a' && byte <= 'f') {
        return byte - 'a' + 10;
    }
    return -1;
}

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& code) {
    // The size is tested first, as std::equal would otherwise read past the end of a code cut
    // short.
    return bytes.size() >= N && std::equal(code.begin(), code.end(), bytes.begin());
}

// A colour code's shape: "@", two bytes, "@".
bool hasColourShape(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == at && bytes[3] == at;
}

bool isColourCode(std::span<const std::uint8_t> bytes) {
    return hasColourShape(bytes) && hexDigit(bytes[1]) >= 0 && hexDigit(bytes[2]) >= 0;
}

bool isCode(std::span<const std::uint8_t> bytes) {
    return startsWith(bytes, clearScreenCode) || startsWith(bytes, pauseCode) ||
           isColourCode(bytes);
}

} // namespace

DisplayToken nextDisplayToken(std::span<const std::uint8_t> bytes) {
    if (startsWith(bytes, clearScreenCode)) {
        return {DisplayPiece::clearScreen, clearScreenCode.size(), 0};
    }
    if (startsWith(bytes, pauseCode)) {
        return {DisplayPiece::pause, pauseCode.size(), 0};
    }
    if (isColourCode(bytes)) {
        // The first digit is the high four bits: "@9f@" gives 9 << 4 | 15, which is 0x9F.
        auto attribute = static_cast<TextAttribute>(hexDigit(bytes[1]) << 4 | hexDigit(bytes[2]));
        return {DisplayPiece::colour, 4, attribute};
    }
    // Text runs to the next "@" that starts a code; an "@" that starts none
    // is text itself.
    std::size_t length = 1;
    // Starting at 1 is right because the first byte is known to start no code, and it keeps the
    // caller moving: "@@0C@" gives a text of length 1, then the colour. Empty input would wrongly
    // count one byte, hence the precondition.
    while (length < bytes.size() && !(bytes[length] == at && isCode(bytes.subspan(length)))) {
        ++length;
    }
    return {DisplayPiece::text, length, 0};
}

bool startsMalformedColourCode(std::span<const std::uint8_t> bytes) {
    if (!hasColourShape(bytes) || isCode(bytes)) {
        return false;
    }
    // The range is 0x21 to 0x7E without "@", so "@ 1@" is not taken for a mistyped colour, while
    // "@0G@" is.
    auto visible = [](std::uint8_t byte) { return byte > ' ' && byte < 0x7F && byte != at; };
    return visible(bytes[1]) && visible(bytes[2]);
}
