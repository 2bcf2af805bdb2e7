// Test support: a reader of each format that quipz-view exports, as a
// board's caller's terminal reads it, written apart from the export's
// dialects, which it checks. The end-to-end test of the view and the
// companions' fuzz target read every format with these, so that the two can
// never judge a format differently.
//
// Every reader gives what it draws, in order: each cell (its place on a
// screen of 80 columns and any height, its glyph, its attribute), each line
// end, each clear (with the attribute that fills the screen) and each pause.
// A reader refuses anything it does not know: an ANSI sequence outside the
// PC's ANSI.SYS subset, a Ctrl-A code outside the list, a byte that a
// terminal would act on, text that a board could read as the start of a
// code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class Seen : std::uint8_t { cell, carriageReturn, lineFeed, clear, pause };

struct ScreenEvent {
    Seen seen;
    /// Where the cursor was: 0-based, on an 80-column screen (0 and 0 for a
    /// clear).
    int row = 0;
    int column = 0;
    /// A cell's byte of code page 437.
    std::uint8_t glyph = 0;
    /// A cell's attribute, or the one a clear fills the screen with.
    std::uint8_t attribute = 0;
    bool operator==(const ScreenEvent&) const = default;
};

struct ScreenReading {
    std::vector<ScreenEvent> events;
    /// The attribute in force after the last byte.
    std::uint8_t attribute = 0;
    /// Why the reader stopped, with the offset of the byte; "" when it read
    /// every byte.
    std::string refusal;
};

/// A display file as the view reads it: @CLS@, @PAUSE@, @ and two
/// hexadecimal digits of either case and @; every other byte is a cell or a
/// line end.
ScreenReading readDisplayFile(std::span<const std::uint8_t> bytes);

ScreenReading readAnsiArt(std::span<const std::uint8_t> bytes);
ScreenReading readPcboard(std::span<const std::uint8_t> bytes);
ScreenReading readPipe(std::span<const std::uint8_t> bytes);
ScreenReading readCtrlA(std::span<const std::uint8_t> bytes);
ScreenReading readUtf8(std::span<const std::uint8_t> bytes);

/// One format of the export, as --to names it, and its reader.
struct ExportReader {
    std::string_view format;
    ScreenReading (*read)(std::span<const std::uint8_t> bytes);
    /// Whether the format has a pause; the pauses of a display file are
    /// left out of one that has none.
    bool pauses;
    /// Whether every byte of the text reaches the caller as its glyph (UTF-8
    /// text); otherwise the bytes a terminal acts on stand as a small
    /// square.
    bool exactGlyphs;
    /// A byte of the text that the format cannot send as itself either, as
    /// it starts every code of the format (Ctrl-A); 0 for none.
    std::uint8_t ownStandIn;
    /// The SAUCE FileType of its record (1 ANSi, 4 PCBoard); 0 for a format
    /// that has no record.
    std::uint8_t sauceFileType;
};

inline constexpr ExportReader exportReaders[] = {
    {"ansi", readAnsiArt, false, false, 0, 1}, {"pcboard", readPcboard, true, false, 0, 4},
    {"pipe", readPipe, true, false, 0, 0},     {"ctrl-a", readCtrlA, true, false, 0x01, 0},
    {"utf8", readUtf8, false, true, 0, 0},
};

/// What `format`'s reader must give for a display file read as `display`:
/// its events, but for the cells of bytes the format cannot send (they
/// take their stand-in) and the pauses of a format that has none.
std::vector<ScreenEvent> expectedEvents(const ScreenReading& display, const ExportReader& format);

/// The tallest screen between clears, to its lowest drawn row.
int rowsDrawn(const std::vector<ScreenEvent>& events);

/// The first difference of `got` from `want`, in words; "" if none.
std::string firstDifference(const std::vector<ScreenEvent>& got,
                            const std::vector<ScreenEvent>& want);
