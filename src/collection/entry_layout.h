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

/// Lays out an entry, `lines` being its code page 437 lines as read (TABs
/// kept, blanks at their ends dropped; empty ones between text lines
/// included, none before or after), so that each line takes at most `width`
/// columns (display codes take none) and maxLineLength bytes.
///
/// Two lines of text that fit, their TABs expanded, are taken so. Any other
/// entry is joined into one text, one blank between words (a TAB counts as a
/// blank), and an entry of one line of text that fits is
/// its setup, with an empty punch line. Otherwise the punch line starts at
/// the first of these breaks that gives two lines that fit, the one nearest
/// the middle among breaks of the same kind: before an attribution (a line
/// that starts with "-", or "-" after three blanks or more in a line), the
/// attribution's own indentation kept where it fits; before the "A:" of a
/// riddle that starts with "Q:"; before text that follows an empty line (a
/// title and its text); after the end of a sentence ("." "?" "!", closing
/// quotes and brackets after them allowed); at one of the entry's own line
/// breaks (verse; joined with a plain blank, no mark); after "," ";" ":";
/// at any blank.
EntryLayout layOutEntry(std::span<const std::string> lines, unsigned width);
