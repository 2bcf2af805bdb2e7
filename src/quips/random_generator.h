// The random draw of a run: a 32-bit linear congruential generator seeded
// from the time of day.
#pragma once

#include "host/clock.h"

#include <cstdint>

struct RandomGenerator {
    std::uint32_t seed = 0;
};

/// Sets the seed from `time`: from the most significant byte down second,
/// hundredths, hour, minute.
void seedFromTime(RandomGenerator& generator, TimeOfDay time);

/// Sets the seed from the host's current time of day.
void seedFromTimeOfDay(RandomGenerator& generator);

/// Advances the seed by one step and gives a number from 0 to range - 1, for
/// a range of 1 to 65535.
std::uint16_t drawBelow(RandomGenerator& generator, std::uint16_t range);
