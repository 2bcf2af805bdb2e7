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
