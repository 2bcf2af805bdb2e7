// What text given without an encoding is in, judged by its bytes alone, so
// that the import and the check agree on every entry and every line: text
// in another code page is named, never written or passed as code page 437
// garbled.
#pragma once

#include "unicode/code_page_conversion.h"

#include <cstdint>
#include <span>

/// The encoding of `text` (an entry's lines, or one line), read without
/// --encoding:
/// - UTF-8 when it is valid UTF-8 with a character beyond ASCII;
/// - else Latin-3, Windows-1252, Latin-1 or Latin-2 when its bytes read as
///   8-bit text of such a code page rather than as code page 437
///   (readsAsOtherCodePage): Latin-3 where every byte beyond ASCII is one of
///   Esperanto's letters there (0xA6, 0xAC, 0xB6, 0xBC, 0xC6, 0xD8, 0xDD,
///   0xDE, 0xE6, 0xF8, 0xFD, 0xFE), Latin-2 where one of its own letters
///   shows, Windows-1252 where a byte of 0x80-0x9F does, else Latin-1;
/// - else code page 437, as the board's own text is.
TextEncoding judgedEncoding(std::span<const std::uint8_t> text);

/// Whether `text`, not UTF-8, shows signs of a Western or Central European
/// code page, which no code page 437 text shows:
/// - a byte 0xC0-0xFF (a box drawing, Greek or mathematical sign of code
///   page 437, a letter of Latin-1 and Latin-2) directly beside an ASCII
///   letter; but not 0xE1, 0xE6, 0xF8, 0xFD, 0xFE and 0xFF, code page
///   437's sharp s, micro, degree, superscript two, square and no-break
///   space, which stand beside letters; unless one of 0xE6, 0xF8, 0xFD and
///   0xFE stands where code page 437 sets no unit: between two ASCII
///   letters; 0xE6 or 0xFE after one; 0xF8 or 0xFE at a word's start
///   before a small letter, 0xE6 before a small vowel; 0xFD after an a or e
///   ending a longer word, or after a capital A or E alone;
/// - one of Latin-2's letters among Latin-1's symbols: a capital (0xA3,
///   0xA5, 0xA6, 0xAC, 0xAF) before a letter, a small letter (0xB1, 0xB5,
///   0xB6, 0xB9, 0xBC, 0xBE) beside one, and the l with stroke 0xB3 and the
///   z with dot 0xBF (code page 437's vertical line and corner) between two;
///   a letter here is an ASCII letter, or a byte of 0xE0-0xFF but those six;
/// - Windows-1252's dashes 0x96 and 0x97 between blanks, its apostrophe
///   0x92 between small letters, its euro sign 0x80 beside a digit (a blank
///   between them or not) and no letter, or
///   its quotes around words: 0x84, 0x91 or 0x93 opening a word and later
///   0x92, 0x93 or 0x94 closing one, with a capital letter after the first
///   or a punctuation mark before the second.
bool readsAsOtherCodePage(std::span<const std::uint8_t> text);

/// Of two 8-bit code pages judged for parts of one file (its entries, its
/// quips), the one to read the whole file in, which the command to convert
/// it names: Latin-2 is told by letters of its own and Windows-1252 by bytes
/// that are controls in Latin-1, so either names the file better than
/// Latin-1, whose letters read the same in both; Latin-3 is named only
/// where no part reads as another, since Esperanto's letters there are
/// bytes that Latin-1 and Latin-2 write letters with too.
TextEncoding fileEncodingOf(TextEncoding one, TextEncoding other);
