// The host's clock, as the random draw needs it. The host layer implements
// this in clock_<platform>.cpp.
#pragma once

#include <cstdint>

struct TimeOfDay {
    std::uint8_t hour;       ///< 0-23
    std::uint8_t minute;     ///< 0-59
    std::uint8_t second;     ///< 0-59
    std::uint8_t hundredths; ///< 0-99
};

/// The host's local time of day, hundredths by truncation.
TimeOfDay readTimeOfDay();
