#include "quips/random_generator.h"

namespace {
constexpr std::uint32_t multiplier = 134775813; // 0x08088405
}

void seedFromTime(RandomGenerator& generator, TimeOfDay time) {
    generator.seed = static_cast<std::uint32_t>(time.second) << 24 |
                     static_cast<std::uint32_t>(time.hundredths) << 16 |
                     static_cast<std::uint32_t>(time.hour) << 8 | time.minute;
}

void seedFromTimeOfDay(RandomGenerator& generator) {
    seedFromTime(generator, readTimeOfDay());
}

std::uint16_t drawBelow(RandomGenerator& generator, std::uint16_t range) {
    // Unsigned 32-bit arithmetic wraps, which is the modulo 2^32 we want.
    generator.seed = generator.seed * multiplier + 1;
    // The draw is the part of seed × range above its lowest 32 bits.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(generator.seed) * range >> 32);
}
