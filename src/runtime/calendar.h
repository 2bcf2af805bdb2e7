// The proleptic Gregorian calendar, by its eras of 400 years (146 097
// days), each counted from March 1 so that the leap day ends its year: the
// same on every system, whatever the years its C library can convert.
#pragma once

#include <cstdint>

struct CalendarDate {
    unsigned year;  ///< 0-9999 where a date is written in four digits
    unsigned month; ///< 1-12
    unsigned day;   ///< 1-31
};

constexpr bool leapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

/// The days of `month` (1-12) in `year`.
constexpr unsigned daysInMonth(std::int64_t year, unsigned month) {
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

/// Days from 1970-01-01 to the date, negative before it.
constexpr std::int64_t dayNumber(std::int64_t year, unsigned month, unsigned day) {
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yearOfEra = y - era * 400;
    std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

/// The date of a day number (dayNumber's inverse), from 0000-03-01 on.
constexpr CalendarDate dateOfDay(std::int64_t dayNumber) {
    std::int64_t days = dayNumber + 719468; // from 0000-03-01
    std::int64_t era = days / 146097;
    std::int64_t dayOfEra = days - era * 146097;
    std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153; // 0 for March
    auto day = static_cast<unsigned>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    auto month = static_cast<unsigned>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    auto year = static_cast<unsigned>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return CalendarDate{year, month, day};
}

static_assert(dayNumber(1970, 1, 1) == 0 && dayNumber(2000, 3, 1) == 11017);
static_assert(dateOfDay(11017).year == 2000 && dateOfDay(11017).month == 3 &&
              dateOfDay(11017).day == 1);
