// What is UTF-8: the companions' one rule of it, which their quoting, their
// conversion to code page 437 and the quip file's check all follow, so that
// none of them takes for UTF-8 what another does not.
#pragma once

#include "textmode/code_page_437.h"

#include <cstddef>
#include <cstdint>
#include <span>

/// What a UTF-8 lead byte asks of the bytes after it: `length` bytes in
/// all (0 for a byte that leads no multi-byte sequence), the second in
/// [low, high] and any further ones in [0x80, 0xBF]. The bounds rule out
/// overlong forms, surrogates and anything past U+10FFFF.
struct Utf8Lead {
    std::uint8_t length;
    std::uint8_t low;
    std::uint8_t high;
};
Utf8Lead utf8Lead(std::uint8_t lead);

/// The length of the valid UTF-8 multi-byte sequence at `at` (with
/// `available` bytes there, at least 1), or 0: no overlong form, no
/// surrogate, nothing past U+10FFFF.
std::size_t utf8SequenceLength(const std::uint8_t* at, std::size_t available);

/// What the characters that start in the first `count` bytes of `bytes` are:
/// whether all are well-formed UTF-8 (one begun before `count` may end after
/// it), and whether any lies beyond ASCII.
struct Utf8Reading {
    bool valid;
    bool beyondAscii;
};
Utf8Reading readUtf8(std::span<const std::uint8_t> bytes, std::size_t count);

/// Whether `character` is a control character: a C0 control or DEL
/// (isControlByte), or a C1 control, U+0080-U+009F.
constexpr bool isControlCharacter(char32_t character) {
    return character < 0x80 ? isControlByte(static_cast<std::uint8_t>(character))
                            : character <= 0x9F;
}

/// The length of the UTF-8 sequence at the start of `bytes` (not empty) and
/// its code point, or length 0 when the bytes there are no UTF-8: overlong
/// forms, surrogates and code points past U+10FFFF included.
struct Utf8Character {
    std::size_t length;
    char32_t codePoint;
};
Utf8Character decodeUtf8(std::span<const std::uint8_t> bytes);

/// Tells whether a stream of bytes, given in pieces, is UTF-8 throughout.
class Utf8Validator {
  public:
    void feed(std::span<const std::uint8_t> bytes);
    /// Whether every byte so far belongs to a UTF-8 sequence, the last one
    /// ended.
    bool valid() const { return valid_ && needed_ == 0; }

  private:
    bool valid_ = true;
    // The continuation bytes the sequence under way still needs, and the
    // range the next one must lie in.
    std::uint8_t needed_ = 0;
    std::uint8_t low_ = 0x80;
    std::uint8_t high_ = 0xBF;
};
