// A dialect of the export: what one kind of board (or terminal) reads for
// each piece of a display file. The export reads the file's display codes
// once and hands every dialect the same pieces in the same order, so that
// no dialect reads the board's codes by itself.
//
// A dialect is a constant struct of plain functions, not a class with
// virtual ones: it stands in the table of formats as it is, with no object
// to make, and each of its six slots is filled in one initialiser that a
// reader finds in its file.
#pragma once

#include "export/sauce.h"
#include "textmode/video_buffer.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

/// What the command line asks of a dialect besides its format.
struct ExportSettings {
    /// The day the picture is of, for a format that shows it.
    CalendarDate date{};
    /// Only the picture's element, for a web page of the board's own.
    bool fragment = false;
};

/// Where a dialect writes, and what it may know besides the piece at hand.
struct DialectOutput {
    std::vector<std::uint8_t>& bytes;
    /// The whole display file, for a dialect that writes the picture rather
    /// than the codes.
    std::span<const std::uint8_t> file;
    /// The colours in force: light grey on black, as in the view, until the
    /// file's first colour code.
    TextAttribute current;
    ExportSettings settings;
};

/// The pieces of a display file, each as a dialect writes it.
struct DialectWriter {
    /// Before the file's first piece.
    void (*begin)(DialectOutput& out);
    /// A run of the file's text: code page 437 bytes, carriage returns and
    /// line feeds among them, none of them a display code.
    void (*text)(DialectOutput& out, std::span<const std::uint8_t> text);
    /// A colour code; `current` is still the colours before it.
    void (*colour)(DialectOutput& out, TextAttribute attribute);
    void (*clear)(DialectOutput& out);
    void (*pause)(DialectOutput& out);
    /// After the last piece: where a dialect sets the colours back.
    void (*end)(DialectOutput& out);
};

/// For a slot where a dialect writes nothing (a format with no pause).
void writeNothing(DialectOutput& out);

void appendText(DialectOutput& out, std::string_view text);

/// For a slot where a dialect writes the same code every time: `code` is a
/// constexpr std::string_view of the dialect's file.
template <const std::string_view& code> void writeCode(DialectOutput& out) {
    appendText(out, code);
}

/// The text stand-in for the code page 437 formats: the byte written for
/// `byte` of the text, which is `byte` itself unless a caller's terminal
/// would act on it rather than draw it (NUL, bell, backspace, tab, form
/// feed, Ctrl-Z, escape). NUL, which the screen shows as a blank, is
/// written as a blank; the others as 0xFE, a small square.
std::uint8_t textStandIn(std::uint8_t byte);

/// The small square a byte that a format cannot send stands as.
inline constexpr std::uint8_t smallSquare = 0xFE;

/// Writes `text` as the code page 437 formats do: carriage returns and line
/// feeds as they are, and every other byte as its textStandIn(), but for
/// `codeStart`, the byte that starts the dialect's own codes, which
/// `writeCodeStart` writes (with the colours in force) where it is given.
void appendCodePage437Text(DialectOutput& out, std::span<const std::uint8_t> text,
                           std::uint8_t codeStart = 0,
                           void (*writeCodeStart)(DialectOutput&) = nullptr);

/// The text slot of a code page 437 format whose codes start with a byte
/// that is a stand-in anyway (ESC in ansi).
void writeCodePage437Text(DialectOutput& out, std::span<const std::uint8_t> text);

/// The SGR sequence that sets `attribute` as ANSI art writes it, which a PC
/// ANSI terminal understands: "ESC[0;" then "1;" for a bright foreground,
/// the foreground 30-37, the background 40-47, ";5" for blink, and "m".
std::vector<std::uint8_t> ansiArtAttribute(TextAttribute attribute);

/// The ANSI terminal's codes, which ansi and utf8 share.
void writeAnsiColour(DialectOutput& out, TextAttribute attribute);
void writeAnsiClear(DialectOutput& out);
void writeAnsiEnd(DialectOutput& out);
