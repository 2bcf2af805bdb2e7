/*
 * Decides what is well-formed UTF-8, for bytes at hand and for a stream in pieces. utf8Lead holds
 * the rule for lead bytes; utf8SequenceLength applies it for readUtf8 and decodeUtf8, while
 * Utf8Validator::feed applies it a byte at a time, keeping what is still needed between calls.
 */
#include "unicode/utf8.h"

#include <cstring>

Utf8Lead utf8Lead(std::uint8_t lead) {
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 9F BF would be U+07FF, which fits two bytes, and ED A0 80 would be the surrogate
        // U+D800.
        return {3, lead == 0xE0 ? std::uint8_t{0xA0} : std::uint8_t{0x80},
                lead == 0xED ? std::uint8_t{0x9F} : std::uint8_t{0xBF}};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 8F would stay below U+10000, and F4 90 would begin at U+110000.
        return {4, lead == 0xF0 ? std::uint8_t{0x90} : std::uint8_t{0x80},
                lead == 0xF4 ? std::uint8_t{0x8F} : std::uint8_t{0xBF}};
    }
    return {0, 0, 0};
}

std::size_t utf8SequenceLength(const std::uint8_t* at, std::size_t available) {
    Utf8Lead lead = utf8Lead(at[0]);
    std::size_t length = lead.length;
    // The order matters: at[1] is read only once the length, at least 2, is known to be available.
    if (length == 0 || available < length || at[1] < lead.low || at[1] > lead.high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (at[i] < 0x80 || at[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}

Utf8Reading readUtf8(std::span<const std::uint8_t> bytes, std::size_t count) {
    Utf8Reading reading{true, false};
    for (std::size_t at = 0; at < count;) {
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        // Measured against all of `bytes`, not `count`, so a character that starts before `count`
        // may end after it; `count` must not exceed the size.
        std::size_t length = utf8SequenceLength(bytes.data() + at, bytes.size() - at);
        if (length == 0) {
            return {false, reading.beyondAscii};
        }
        reading.beyondAscii = true;
        at += length;
    }
    return reading;
}

Utf8Character decodeUtf8(std::span<const std::uint8_t> bytes) {
    std::uint8_t lead = bytes[0];
    if (lead < 0x80) {
        return {1, lead};
    }
    // The companions' one rule of what is UTF-8.
    std::size_t length = utf8SequenceLength(bytes.data(), bytes.size());
    if (length == 0) {
        return {0, 0};
    }
    // The mask strips the length bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 80 99 goes 0x2,
    // 0x80, 0x2019.
    char32_t value = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        value = value << 6 | (bytes[i] & 0x3Fu);
    }
    return {length, value};
}

void Utf8Validator::feed(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    while (valid_ && at < bytes.size()) {
        // Skipping ASCII is right only between sequences; inside one, an ASCII byte is an error.
        if (needed_ == 0) {
            // Text is mostly ASCII: eight bytes at a time while it is.
            std::uint64_t word;
            while (at + sizeof word <= bytes.size()) {
                // Copied because the bytes may not be aligned for a 64-bit read; the mask tests
                // each byte's top bit, so byte order does not matter.
                std::memcpy(&word, bytes.data() + at, sizeof word);
                if ((word & 0x8080808080808080u) != 0) {
                    break;
                }
                at += sizeof word;
            }
            if (at == bytes.size()) {
                return;
            }
            std::uint8_t lead = bytes[at++];
            if (lead < 0x80) {
                continue;
            }
            // The companions' one rule of what is UTF-8.
            Utf8Lead rule = utf8Lead(lead);
            if (rule.length == 0) {
                valid_ = false;
                return;
            }
            needed_ = static_cast<std::uint8_t>(rule.length - 1);
            low_ = rule.low;
            high_ = rule.high;
            continue;
        }
        std::uint8_t next = bytes[at++];
        if (next < low_ || next > high_) {
            valid_ = false;
            return;
        }
        --needed_;
        // The lead's narrower range binds only the second byte, so the full range returns for the
        // rest.
        low_ = 0x80;
        high_ = 0xBF;
    }
}
