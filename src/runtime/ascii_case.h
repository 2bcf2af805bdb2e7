// Letter case as file names from DOS media differ in it: the 26 ASCII
// letters only. Bytes above 0x7F are left as they are, since what they are
// depends on a code page that a name does not carry, and no locale decides.
#pragma once

#include <cstdint>

/// `byte` with a-z as A-Z; every other byte as it is.
constexpr std::uint8_t upperAscii(std::uint8_t byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - ('a' - 'A')) : byte;
}

/// Whether the NUL-terminated names `a` and `b` are the same but for the
/// case of ASCII letters.
constexpr bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (upperAscii(static_cast<std::uint8_t>(*a)) !=
            upperAscii(static_cast<std::uint8_t>(*b))) {
            return false;
        }
    }
    return *a == *b;
}
