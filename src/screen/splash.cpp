#include "screen/splash.h"

#include "runtime/check_io.h"
#include "screen/console.h"
#include "screen/image_builder.h"

namespace {

constexpr std::uint8_t blank = 0x20;
constexpr std::uint8_t frameTopLeft = 0xD6;     // ╓
constexpr std::uint8_t frameTopRight = 0xB7;    // ╖
constexpr std::uint8_t frameBottomLeft = 0xD3;  // ╙
constexpr std::uint8_t frameBottomRight = 0xBD; // ╜
constexpr std::uint8_t frameSide = 0xBA;        // ║
constexpr std::uint8_t frameLine = 0xC4;        // ─
constexpr std::uint8_t square = 0xFE;           // ■
constexpr unsigned white = 15;
constexpr unsigned blue = 1;
constexpr unsigned yellow = 14;
constexpr unsigned frameWidth = 76; // between the borders, columns 3-78
constexpr unsigned supportMargin = (frameWidth - splashSupportLength) / 2;

// A text of the banner as literal cells.
template <std::size_t N>
consteval CrunchedPiece<N> literals(const std::array<std::uint8_t, N>& bytes) {
    CrunchedPiece<N> piece{};
    for (std::size_t i = 0; i < N; ++i) {
        if (bytes[i] < crunchedCode::firstLiteral) {
            imageBuilderFault::literalBelow0x20();
        }
        piece.bytes[i] = bytes[i];
    }
    return piece;
}

template <std::size_t N>
consteval bool startsWith(const std::array<std::uint8_t, N>& bytes, std::size_t at,
                          const char* text) {
    for (std::size_t i = 0; text[i] != '\0'; ++i) {
        if (at + i >= N || bytes[at + i] != static_cast<std::uint8_t>(text[i])) {
            return false;
        }
    }
    return true;
}

template <std::size_t N, std::size_t M>
consteval bool holds(const std::array<std::uint8_t, N>& bytes, std::size_t at,
                     const std::array<std::uint8_t, M>& part) {
    for (std::size_t i = 0; i < M; ++i) {
        if (at + i >= N || bytes[at + i] != part[i]) {
            return false;
        }
    }
    return true;
}

// The title follows the program's version; the banner has room for 11.
consteval bool titleMatchesVersion() {
    const char version[] = "QUIPZ " QUIPZ_VERSION;
    std::size_t length = sizeof version - 1;
    if (length > splashTitleLength) {
        return false;
    }
    for (std::size_t i = 0; i < splashTitleLength; ++i) {
        auto expected = static_cast<std::uint8_t>(i < length ? version[i] : ' ');
        if (splashTitle[i] != expected) {
            return false;
        }
    }
    return true;
}
static_assert(titleMatchesVersion(), "the banner's title must name this version");

} // namespace

constexpr std::array<std::uint8_t, splashImageLength> splashImage =
    crunch(foreground(white), background(blue),
           // Row 1: the frame's top.
           character(blank), character(frameTopLeft), charRun(frameLine, frameWidth),
           character(frameTopRight), character(blank), nextLine(),
           // Row 2: the credit line, all 80 cells as literals.
           character(blank), character(frameSide), character(blank), literals(splashTitle),
           character(blank), character(square), character(blank), literals(splashCredit),
           character(blank), character(frameSide), character(blank), nextLine(),
           // Row 3: the support line, centred.
           character(blank), character(frameSide), blankRun(supportMargin), literals(splashSupport),
           blankRun(supportMargin), character(frameSide), character(blank), nextLine(),
           // Row 4: the frame's bottom.
           character(blank), character(frameBottomLeft), charRun(frameLine, frameWidth),
           character(frameBottomRight), character(blank), nextLine(),
           // Rows 5-25 are passed over, not drawn.
           nextLines<21>());

// Where each row's bytes start in the stream: 2 colour codes, then rows of
// 8, 81, 41 and 8 bytes (each with its next-line code), then 21 next-lines.
constexpr std::size_t rowTwoStart = 2 + 8;
constexpr std::size_t rowThreeStart = rowTwoStart + 81;
constexpr std::size_t rowFourStart = rowThreeStart + 41;
static_assert(splashImage.size() == 161);
static_assert(startsWith(splashImage, 0, "\x0F\x11"));
static_assert(startsWith(splashImage, 2, " \xD6\x1A\x4B\xC4\xB7 \x18"));
// Row 2 by column: title 4-14, blank, square at 16, blank, credit 18-77.
static_assert(startsWith(splashImage, rowTwoStart, " \xBA "));
static_assert(holds(splashImage, rowTwoStart + 3, splashTitle));
static_assert(startsWith(splashImage, rowTwoStart + 14, " \xFE "));
static_assert(holds(splashImage, rowTwoStart + 17, splashCredit));
static_assert(startsWith(splashImage, rowTwoStart + 77, " \xBA \x18"));
static_assert(supportMargin == 22);
static_assert(startsWith(splashImage, rowThreeStart, " \xBA\x19\x15"));
static_assert(holds(splashImage, rowThreeStart + 4, splashSupport));
static_assert(startsWith(splashImage, rowThreeStart + 36, "\x19\x15\xBA \x18"));
static_assert(startsWith(splashImage, rowFourStart, " \xD3\x1A\x4B\xC4\xBD \x18"));
static_assert(startsWith(splashImage, rowFourStart + 8,
                         "\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18"
                         "\x18\x18\x18\x18"));

void showSplash() {
    consoleClear();
    expandCrunchedImage(splashImage.data(), 0, crunchedLength(splashImage), consoleScreenMemory());
    consoleWait(1000);
    consoleSetForeground(yellow);
    // Seven empty lines take the cursor from row 1 to row 8.
    for (int i = 0; i < 7; ++i) {
        consoleEndLine();
        checkIo(Site::splashLineEnd);
    }
    consoleWriteText(splashStatusText);
    consoleEndLine();
    checkIo(Site::splashStatusLine);
}
