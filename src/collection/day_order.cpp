/*
 * Turns a collection, a seed and a date into a day's quip file. Each quip is hashed with the seed,
 * sorting by hash gives a fixed order of indexes, and the day number picks where in that order the
 * file starts. The indexes hold only for the same quips vector, so both must be passed on
 * together.
 */
#include "collection/day_order.h"

#include "runtime/calendar.h"
#include "runtime/mix.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr std::uint64_t fnvOffsetBasis = 14695981039346656037u;
constexpr std::uint64_t fnvPrime = 1099511628211u;

std::uint64_t fnv1a(std::uint64_t hash, std::string_view bytes) {
    for (char byte : bytes) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // change the key.
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= fnvPrime;
    }
    return hash;
}

// FNV-1a alone leaves quips that differ only at their end close together:
// orderKey puts it through SplitMix64's finaliser.

bool digits(std::string_view text, std::size_t from, std::size_t count, unsigned& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

} // namespace

std::uint64_t orderKey(std::string_view seed, const Quip& quip) {
    std::uint64_t hash = fnv1a(fnvOffsetBasis, seed);
    // The length is given because a plain "\0" would convert to an empty view and add no
    // separator.
    hash = fnv1a(hash, std::string_view("\0", 1));
    hash = fnv1a(hash, quip.setup);
    hash = fnv1a(hash, "\r\n");
    hash = fnv1a(hash, quip.punch);
    return splitMix64Finalizer(hash);
}

std::vector<std::size_t> drawOrder(const std::vector<Quip>& quips, std::string_view seed) {
    std::vector<std::uint64_t> keys;
    keys.reserve(quips.size());
    for (const Quip& quip : quips) {
        keys.push_back(orderKey(seed, quip));
    }
    std::vector<std::size_t> order(quips.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Only quips with identical text compare equal, so the unstable sort cannot change the file.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(keys[a], quips[a].setup, quips[a].punch) <
               std::tie(keys[b], quips[b].setup, quips[b].punch);
    });
    return order;
}

bool parseDate(std::string_view text, std::int64_t& day) {
    unsigned year;
    unsigned month;
    unsigned dayOfMonth;
    // The size test comes first, as the indexing after it relies on ten characters.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(text, 0, 4, year) ||
        !digits(text, 5, 2, month) || !digits(text, 8, 2, dayOfMonth)) {
        return false;
    }
    if (month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > daysInMonth(year, month)) {
        return false;
    }
    day = dayNumber(year, month, dayOfMonth);
    return true;
}

std::size_t firstPosition(std::int64_t day, std::size_t count) {
    auto n = static_cast<std::int64_t>(count);
    // The remainder takes the dividend's sign: day -1 of 12 quips gives -50 % 12 = -2, then 10.
    // The count must not be 0.
    std::int64_t position = (static_cast<std::int64_t>(quipsPerDay) * day) % n;
    return static_cast<std::size_t>(position < 0 ? position + n : position);
}

std::string dayFile(const std::vector<Quip>& quips, const std::vector<std::size_t>& order,
                    std::int64_t day) {
    std::string file;
    std::size_t first = firstPosition(day, order.size());
    for (std::size_t i = 0; i < quipsPerDay; ++i) {
        // Wraps at the end: from place 10 of 12 come 10, 11, 0, 1.
        const Quip& quip = quips[order[(first + i) % order.size()]];
        file += quip.setup + "\r\n" + quip.punch + "\r\n";
    }
    return file;
}
