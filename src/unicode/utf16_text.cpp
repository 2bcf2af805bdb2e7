/*
 * Decides from a file's first bytes whether it is UTF-16, and turns such text into UTF-8 as its
 * bytes arrive. Utf16Decoder::feed pairs bytes into units, unit takes off the mark and joins
 * surrogates, and putUtf8 writes the code points. The held byte and the waiting high surrogate
 * outlive a call, so a piece may end anywhere, and finish must come last to account for a half
 * still waiting.
 */
#include "unicode/utf16_text.h"

#include <algorithm>

namespace {

constexpr char32_t replacement = 0xFFFD;

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Takes any value below 0x110000 and does not look for surrogates: unit replaces lone ones first.
// U+00F6 becomes 0xC0 | 3 and 0x80 | 0x36, the bytes C3 B6.
void putUtf8(char32_t c, std::vector<std::uint8_t>& out) {
    if (c < 0x80) {
        out.push_back(static_cast<std::uint8_t>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | c >> 6));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<std::uint8_t>(0xE0 | c >> 12));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xF0 | c >> 18));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    }
}

} // namespace

bool startsAsUtf16(std::span<const std::uint8_t> head) {
    bool marked = head.size() >= 2 &&
                  ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
    // Code page 437 text may begin with the same two bytes (a no-break space
    // and a square), but holds no NUL, which the first ASCII character of
    // UTF-16 text brings.
    std::span<const std::uint8_t> sample = head.first(std::min<std::size_t>(head.size(), 512));
    return marked &&
           (head.size() == 2 || std::find(sample.begin(), sample.end(), 0) != sample.end());
}

bool readsAsUnmarkedUtf16(std::span<const std::uint8_t> head) {
    std::span<const std::uint8_t> sample = head.first(std::min<std::size_t>(head.size(), 512));
    if (sample.size() < 8 || startsAsUtf16(head)) {
        return false;
    }
    std::size_t units = sample.size() / 2;
    std::size_t latin1 = 0;
    for (std::size_t i = 0; i + 1 < sample.size(); i += 2) {
        if (sample[i] == 0 && sample[i + 1] == 0) {
            return false;
        }
        // The low byte comes first, so big-endian ASCII, with its NUL in front, counts nothing
        // here.
        latin1 += sample[i] != 0 && sample[i + 1] == 0 ? 1u : 0u;
    }
    // Whole numbers keep the share exact: of 4 units, 3 pass (12 >= 12) and 2 do not (8 < 12).
    return latin1 * 4 >= units * 3;
}

void Utf16Decoder::unit(char16_t value, std::vector<std::uint8_t>& utf8) {
    // Only the very first unit can be a mark; a later U+FEFF is a character and is kept.
    if (!started_) {
        started_ = true;
        if (value == 0xFEFF) {
            return;
        }
        if (value == 0xFFFE) { // the mark read the other way round
            bigEndian_ = !bigEndian_;
            return;
        }
    }
    if (high_ != 0) {
        char16_t high = high_;
        // Cleared before the value is looked at, so that a high surrogate after another one can
        // wait in its turn while the first becomes U+FFFD.
        high_ = 0;
        if (isLowSurrogate(value)) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            putUtf8(0x10000 + ((char32_t{high} - 0xD800) << 10) + (value - 0xDC00u), utf8);
            return;
        }
        putUtf8(replacement, utf8);
    }
    if (isHighSurrogate(value)) {
        high_ = value;
    } else {
        putUtf8(isLowSurrogate(value) ? replacement : value, utf8);
    }
}

void Utf16Decoder::feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& utf8) {
    for (std::uint8_t byte : bytes) {
        if (!holding_) {
            held_ = byte;
            holding_ = true;
            continue;
        }
        holding_ = false;
        unit(static_cast<char16_t>(bigEndian_ ? held_ << 8 | byte : byte << 8 | held_), utf8);
    }
}

void Utf16Decoder::finish(std::vector<std::uint8_t>& utf8) {
    // A waiting surrogate and an odd byte together bring one U+FFFD, not two.
    if (high_ != 0 || holding_) {
        high_ = 0;
        holding_ = false;
        putUtf8(replacement, utf8);
    }
}
