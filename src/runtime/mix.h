// SplitMix64's finaliser: spreads every bit of a 64-bit value over all of
// the result, where a plain hash or a counter leaves values that differ in
// a few bits close together.
#pragma once

#include <cstdint>

constexpr std::uint64_t splitMix64Finalizer(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}
