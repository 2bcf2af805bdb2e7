// Byte strings of bounded length, in code page 437.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

/// Up to `Capacity` bytes held in place; `length` of them are in use. Bytes
/// are bytes: no terminator, no encoding, every value allowed.
template <std::size_t Capacity> struct ByteString {
    static_assert(Capacity <= 255, "the length must fit one byte");
    std::uint8_t length = 0;
    std::uint8_t bytes[Capacity] = {};

    std::span<const std::uint8_t> view() const { return {bytes, length}; }
};

/// The bytes of a string literal without its terminating NUL, made at
/// compile time. The program's texts are code page 437: bytes above 0x7F are
/// written as "\xNN" escapes.
template <std::size_t N> consteval std::array<std::uint8_t, N - 1> cp437(const char (&text)[N]) {
    std::array<std::uint8_t, N - 1> bytes{};
    for (std::size_t i = 0; i + 1 < N; ++i) {
        bytes[i] = static_cast<std::uint8_t>(text[i]);
    }
    return bytes;
}

/// The bytes of `first` followed by those of `second`, made at compile time.
template <std::size_t First, std::size_t Second>
consteval std::array<std::uint8_t, First + Second>
joined(const std::array<std::uint8_t, First>& first,
       const std::array<std::uint8_t, Second>& second) {
    std::array<std::uint8_t, First + Second> bytes{};
    for (std::size_t i = 0; i < First; ++i) {
        bytes[i] = first[i];
    }
    for (std::size_t i = 0; i < Second; ++i) {
        bytes[First + i] = second[i];
    }
    return bytes;
}

/// Copies the bytes of the string literal `text`, without its NUL, to `at`
/// and gives the position after them.
template <std::size_t N> std::uint8_t* putText(std::uint8_t* at, const char (&text)[N]) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
        *at++ = static_cast<std::uint8_t>(text[i]);
    }
    return at;
}
