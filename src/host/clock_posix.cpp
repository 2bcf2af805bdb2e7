// The time of day on Linux: local time of the real-time clock.

#include "host/clock.h"

#include <ctime>

TimeOfDay readTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Hundredths by truncation, as a clock that counts hundredths would give.
    return TimeOfDay{static_cast<std::uint8_t>(local.tm_hour),
                     static_cast<std::uint8_t>(local.tm_min),
                     static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                     static_cast<std::uint8_t>(now.tv_nsec / 10'000'000)};
}
