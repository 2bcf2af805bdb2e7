// UTF-16 text, as Windows Notepad saves "Unicode", made into the UTF-8 that
// the rest of the reading takes: its lines, its line ends and its Ctrl-Z are
// then those of any text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

/// Whether `head`, the first bytes of a file, begins as UTF-16 text: with
/// its byte-order mark, in either byte order, and a NUL byte within its
/// first 512 bytes (unless the mark is all there is).
bool startsAsUtf16(std::span<const std::uint8_t> head);

/// Whether `head`, the first bytes of a file without a byte-order mark,
/// reads as little-endian UTF-16 text, as Windows writes it without one
/// (cmd /u): of its first 512 bytes, at least 8, taken as 16-bit units,
/// none is 0 and three in four or more are characters of Latin-1 (a NUL
/// after a byte that is not). No code page 437 or UTF-8 text holds a NUL;
/// a binary file's NULs do not keep that rhythm.
bool readsAsUnmarkedUtf16(std::span<const std::uint8_t> head);

/// Makes UTF-16 text, given in pieces, into UTF-8. The byte order is the
/// byte-order mark's, which is dropped; without one, little-endian, as
/// Windows writes it. A surrogate out of its pair, and an odd byte at the
/// end, become U+FFFD, which code page 437 has no form of: the line it is in
/// is not written.
class Utf16Decoder {
  public:
    /// Appends the UTF-8 form of `bytes` to `utf8`.
    void feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& utf8);
    /// Appends what is left once the text has ended.
    void finish(std::vector<std::uint8_t>& utf8);

  private:
    void unit(char16_t value, std::vector<std::uint8_t>& utf8);

    bool started_ = false;
    bool bigEndian_ = false;
    std::uint8_t held_ = 0; // the first byte of a unit whose second is to come
    bool holding_ = false;
    char16_t high_ = 0; // a high surrogate waiting for its low one
};
