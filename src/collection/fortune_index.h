// The index that strfile writes beside a fortune file NAME, as NAME.dat: a
// header of big-endian 32-bit words (version, count of entries, longest and
// shortest entry, flags), the delimiter byte and three bytes of padding, then
// the entries' offsets. The import passes such a file over, and reads the
// flags of the index beside a source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

/// The header's length; the first bytes of a file to tell an index by.
inline constexpr std::size_t fortuneIndexHeaderSize = 24;

/// The name an index has beside its fortune file, after the file's name.
inline constexpr const char* fortuneIndexSuffix = ".dat";

/// The name of a fortune file's UTF-8 twin beside it (NAME.u8, often a link
/// to NAME), after the file's name: its text is NAME's, in UTF-8, and NAME's
/// index is its index too, rotated flag and all.
inline constexpr const char* fortuneTwinSuffix = ".u8";

/// Whether `head`, a file's first bytes, starts as strfile writes an index:
/// version 1 or 2, no flag but strfile's three (random, ordered, rotated),
/// and the padding after the delimiter zero.
bool isFortuneIndex(std::span<const std::uint8_t> head);

/// Whether the index `head` (isFortuneIndex) marks its fortune file rotated:
/// stored in rot13, as `strfile -x` leaves offensive quips.
bool marksRotated(std::span<const std::uint8_t> head);

/// Makes rot13 text readable, or readable text rot13: each ASCII letter
/// 13 places on in the alphabet; every other byte as it is.
void rotate13(std::span<std::uint8_t> bytes);
