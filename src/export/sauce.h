// The SAUCE record: the 128 bytes after a Ctrl-Z at the end of an ANSI art
// file, by which ANSI tools and boards know the file's kind, width, font
// and length and who made it.
#pragma once

#include "runtime/calendar.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::size_t sauceRecordSize = 128;

/// The record's FileType for the character formats it knows.
inline constexpr std::uint8_t sauceAnsi = 1;
inline constexpr std::uint8_t saucePcboard = 4;

/// Appends a Ctrl-Z and the record to `file`, which holds the picture:
/// "SAUCE00", the title "The quip of the day", the author "quipz-view" and
/// the group "quipz", each padded with blanks; `date` as CCYYMMDD; FileSize
/// the bytes of `file` before the Ctrl-Z; DataType 1 (character);
/// `fileType`; TInfo1 80 columns, TInfo2 `rows` (65535 at most); no
/// comment; TFlags 0, so that the attribute's high bit is blink, as on the
/// PC's screen, and no letter spacing or aspect ratio is asked for; the
/// font "IBM VGA".
void appendSauceRecord(std::vector<std::uint8_t>& file, std::uint8_t fileType, std::size_t rows,
                       const CalendarDate& date);

/// The date a record made now gives: the UTC date of `sourceDateEpoch`, the
/// seconds since 1970 of SOURCE_DATE_EPOCH, when it is not null, so that
/// the same input gives the same bytes; else today's local date. Gives false
/// for a `sourceDateEpoch` that is no such number (only digits, up to the
/// end of the year 9999).
bool sauceDate(const char* sourceDateEpoch, CalendarDate& date);
