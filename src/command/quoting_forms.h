// What the quoting of every system shares (quoting.cpp), for the system's
// own rule of names (quoting_<platform>.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

/// The length of the character at `at` (with `available` bytes there) that
/// a terminal shows as it is: a printable ASCII byte, or a UTF-8 character
/// from U+00A0 up that is no bidirectional control. 0 for a byte it may act
/// on or cannot read.
std::size_t printableLength(const std::uint8_t* at, std::size_t available);

/// Whether `bytes` must be quoted to be read back as one word: when empty,
/// or when a character is not printable (printableLength()) or is an ASCII
/// one other than a letter, a digit or one of `plainPunctuation`, which the
/// shell takes as part of a word as they are, wherever they stand.
bool needsQuotes(std::span<const std::uint8_t> bytes, std::string_view plainPunctuation);

/// `bytes` in single quotes as a POSIX shell reads them back: \' for a
/// quote, and each byte that printableLength() gives 0 for as $'\ooo' (or
/// $'\n' and the other letters a shell knows) outside the quotes.
std::string shellQuoted(std::span<const std::uint8_t> bytes);

inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// What names the current folder before a name ("./").
extern const char currentFolderPrefix[];
