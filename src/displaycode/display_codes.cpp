#include "displaycode/display_codes.h"

#include <algorithm>
#include <array>
#include <string_view>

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

bool isLetter(std::uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool isDigit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

bool isNameByte(std::uint8_t byte) {
    constexpr std::string_view punctuation = ":_-.\\/";
    return isLetter(byte) || isDigit(byte) ||
           punctuation.find(static_cast<char>(byte)) != punctuation.npos;
}

// "@", a name of more than two bytes or of one, "@".
std::size_t namedCodeLength(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 3 || bytes[0] != at || !isLetter(bytes[1])) {
        return 0;
    }
    std::size_t end = 2;
    while (end < bytes.size() && isNameByte(bytes[end])) {
        ++end;
    }
    bool closed = end < bytes.size() && bytes[end] == at;
    return closed && end - 1 != 2 ? end + 1 : 0;
}

// "|" and two digits from 00 to 31, or two capital letters.
std::size_t pipeCodeLength(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 3 || bytes[0] != '|') {
        return 0;
    }
    std::uint8_t first = bytes[1];
    std::uint8_t second = bytes[2];
    bool colour = isDigit(first) && isDigit(second) && (first - '0') * 10 + (second - '0') <= 31;
    bool named = first >= 'A' && first <= 'Z' && second >= 'A' && second <= 'Z';
    return colour || named ? 3 : 0;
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
        auto attribute = static_cast<TextAttribute>(hexDigit(bytes[1]) << 4 | hexDigit(bytes[2]));
        return {DisplayPiece::colour, 4, attribute};
    }
    // Text runs to the next "@" that starts a code; an "@" that starts none
    // is text itself.
    std::size_t length = 1;
    while (length < bytes.size() && !(bytes[length] == at && isCode(bytes.subspan(length)))) {
        ++length;
    }
    return {DisplayPiece::text, length, 0};
}

bool startsMalformedColourCode(std::span<const std::uint8_t> bytes) {
    if (!hasColourShape(bytes) || isCode(bytes)) {
        return false;
    }
    auto visible = [](std::uint8_t byte) { return byte > ' ' && byte < 0x7F && byte != at; };
    return visible(bytes[1]) && visible(bytes[2]);
}

std::size_t firstMalformedColourCode(std::span<const std::uint8_t> line) {
    for (std::size_t from = 0; from < line.size();) {
        std::span<const std::uint8_t> rest = line.subspan(from);
        if (rest[0] == at && isCode(rest)) {
            from += nextDisplayToken(rest).length;
            continue;
        }
        if (startsMalformedColourCode(rest)) {
            return from;
        }
        ++from;
    }
    return line.size();
}

std::size_t shownColumns(std::span<const std::uint8_t> line) {
    std::size_t columns = 0;
    for (std::span<const std::uint8_t> rest = line; !rest.empty();) {
        DisplayToken token = nextDisplayToken(rest);
        columns += token.piece == DisplayPiece::text ? token.length : 0;
        rest = rest.subspan(token.length);
    }
    return columns;
}

// The first code of `line` that a board may run, read from the left as a
// board reads it, each display code passed over whole:
// - "@", a name, "@": the name a letter (either case) and then letters,
//   digits and ":_-.\/", as in "@USER@" or "@INCLUDE:C:\PCB\NEWS@"
//   (boards show user data, include files or run programs from such
//   codes); not "@CLS@" and "@PAUSE@", and not of two bytes, which
//   startsMalformedColourCode() tells of;
// - a pipe code: "|" and two digits from 00 to 31 (a colour), or "|" and
//   two capital letters ("|CL" clears the screen, "|PA" pauses).
// An e-mail address such as "a@b.c" holds none.
BoardCode firstBoardCode(std::span<const std::uint8_t> line) {
    for (std::size_t from = 0; from < line.size();) {
        std::span<const std::uint8_t> rest = line.subspan(from);
        if (rest[0] == at && isCode(rest)) {
            from += nextDisplayToken(rest).length;
            continue;
        }
        std::size_t length = std::max(namedCodeLength(rest), pipeCodeLength(rest));
        if (length != 0) {
            return {from, length};
        }
        ++from;
    }
    return {line.size(), 0};
}
