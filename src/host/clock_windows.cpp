// The time of day on Windows: the local time as the system keeps it.

#include "host/clock.h"

#include <windows.h>

TimeOfDay readTimeOfDay() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Hundredths by truncation, as a clock that counts hundredths would give.
    return TimeOfDay{static_cast<std::uint8_t>(now.wHour), static_cast<std::uint8_t>(now.wMinute),
                     static_cast<std::uint8_t>(now.wSecond > 59 ? 59 : now.wSecond),
                     static_cast<std::uint8_t>(now.wMilliseconds / 10)};
}
