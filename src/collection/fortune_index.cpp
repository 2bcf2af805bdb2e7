/*
 * Recognises a strfile index from its header fields alone, and turns rot13 text in place.
 */
#include "collection/fortune_index.h"

namespace {

constexpr std::uint32_t randomFlag = 0x1;
constexpr std::uint32_t orderedFlag = 0x2;
constexpr std::uint32_t rotatedFlag = 0x4;
constexpr std::size_t flagsAt = 16;
constexpr std::size_t paddingAt = 21;

// The caller makes sure that `head` reaches at least `at` + 4 bytes.
std::uint32_t wordAt(std::span<const std::uint8_t> head, std::size_t at) {
    return std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 |
           std::uint32_t{head[at + 2]} << 8 | head[at + 3];
}

} // namespace

bool isFortuneIndex(std::span<const std::uint8_t> head) {
    // Must come first: the reads below go up to byte 23.
    if (head.size() < fortuneIndexHeaderSize) {
        return false;
    }
    std::uint32_t version = wordAt(head, 0);
    std::uint32_t flags = wordAt(head, flagsAt);
    // Flags of 0x5 pass; 0x8 is an unknown bit and fails.
    return (version == 1 || version == 2) &&
           (flags & ~(randomFlag | orderedFlag | rotatedFlag)) == 0 && head[paddingAt] == 0 &&
           head[paddingAt + 1] == 0 && head[paddingAt + 2] == 0;
}

bool marksRotated(std::span<const std::uint8_t> head) {
    // The check comes first, so a short head gives false before its flags are read.
    return isFortuneIndex(head) && (wordAt(head, flagsAt) & rotatedFlag) != 0;
}

void rotate13(std::span<std::uint8_t> bytes) {
    for (std::uint8_t& byte : bytes) {
        if (byte >= 'a' && byte <= 'z') {
            // Wraps past the end: 'n' is 13, and 26 % 26 gives 'a'.
            byte = static_cast<std::uint8_t>('a' + (byte - 'a' + 13) % 26);
        } else if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<std::uint8_t>('A' + (byte - 'A' + 13) % 26);
        }
    }
}
