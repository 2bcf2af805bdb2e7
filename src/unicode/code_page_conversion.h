// Lines of text in UTF-8, code page 437 or another 8-bit code page made into
// code page 437
// lines that a board can show as they are: every character code page 437
// has becomes its byte, through the one table of its glyphs; the others are
// transliterated by fixed rules (quotes, dashes, spaces, letters with a
// diacritic) or make the line unusable. Nothing goes through a locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class TextEncoding : std::uint8_t {
    utf8,
    /// Either byte order, by the byte-order mark; read as the UTF-8 it is
    /// made into before it is cut into lines, so that no line is ever in it.
    utf16,
    codePage437,
    codePage850,
    codePage852,
    windows1252,
    latin1,
    latin2, ///< ISO 8859-2
    latin9, ///< ISO 8859-15
    latin3, ///< ISO 8859-3, Esperanto's and Maltese's
};

/// Why a line cannot be written.
enum class LineFault : std::uint8_t {
    none,
    /// A control byte or control character other than TAB: an escape,
    /// backspace, bell, NUL, DEL, or one of U+0080-U+009F.
    controlCharacter,
    /// A character that code page 437 shows only on one of its control
    /// bytes (0x01-0x1F, 0x7F), such as U+263A: a board and a caller's
    /// terminal would take that byte as a control.
    controlGlyph,
    /// A character with no code page 437 form and no rule for one.
    unmappable,
    /// Bytes that are not UTF-8 in text read as UTF-8.
    notUtf8,
    /// A byte that the 8-bit code page read leaves undefined.
    undefinedByte,
};

/// What becomes of a TAB: blanks up to the next multiple of 8 bytes of the
/// line, or the TAB kept, for text whose lines are joined.
enum class Tabs : std::uint8_t { expand, keep };

struct ConvertedLine {
    /// Code page 437 bytes, TABs expanded (or kept), trailing blanks (and
    /// TABs) dropped; what
    /// was converted up to the fault when there is one.
    std::string bytes;
    LineFault fault = LineFault::none;
    /// The character at fault as a code point (a byte for code page 437
    /// input and for bytes that are not UTF-8).
    char32_t character = 0;
};

/// Converts one line (without its line end) read in `encoding`.
ConvertedLine convertLine(std::span<const std::uint8_t> line, TextEncoding encoding,
                          Tabs tabs = Tabs::expand);

/// A code page 437 line with its TABs expanded, as convertLine() expands them.
std::string expandTabs(std::string_view line);
