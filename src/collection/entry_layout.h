// How an entry of a collection becomes a quip of two lines: as typed when
// it is two lines that fit, or laid out anew, as a reader would set it, from
// its words in their order, none changed, dropped or added. Text laid out by
// its blanks or drawn with characters, and text too long for two lines, is
// not laid out but skipped. A pure function of the lines and the width, so
// that the same entry gives the same quip on every machine and in every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

/// What became of an entry.
enum class LayoutOutcome : std::uint8_t {
    asTyped,         ///< two lines that fit, the author's line break kept
    laidOut,         ///< laid out anew; a one-liner has an empty punch line
    tooWide,         ///< a word wider than the width
    tooManyBytes,    ///< a word of more bytes than a run reads of a line
    tooLong,         ///< more text than two lines hold
    laidOutByBlanks, ///< a run of three blanks or more between words: a table, code
    drawn,           ///< a line of fewer letters than other printing characters: art
    noText,          ///< no line holds text (what was there converted to nothing)
};

struct EntryLayout {
    LayoutOutcome outcome;
    std::string setup;
    std::string punch;
    /// For a skip, the index of the line at fault (0 when it is the whole
    /// entry's), and the columns or bytes that do not fit: the word's, or
    /// the whole text's joined in one line.
    std::size_t line = 0;
    std::size_t size = 0;
};

/// Lays out an entry's code page 437 lines as a setup and a punch line that fit `width`.
EntryLayout layOutEntry(std::span<const std::string> lines, unsigned width);
