// The day's 50 quips of a collection: one fixed order of its quips, drawn
// from a seed text, and the stretch of that order a date gives. The same
// collection, seed and date give the same file on every machine, and no
// state is kept from one day to the next.
#pragma once

#include "collection/quip_collection.h"
#include "quips/quip_selection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The seed of every board that names none.
inline constexpr std::string_view defaultSeed = "quipz";

/// The quips of a day's file: all that a run reads.
inline constexpr std::size_t quipsPerDay = quipFileQuips;

/// The key `quip` sorts by under `seed`: the 64-bit FNV-1a hash of the
/// seed's bytes, a NUL byte, the setup line's bytes, CR LF and the punch
/// line's bytes, put through SplitMix64's finalizer.
std::uint64_t orderKey(std::string_view seed, const Quip& quip);

/// The indexes of `quips` in the order `seed` draws: by key, and where two
/// keys are equal by the bytes of the setup line, then of the punch line.
/// Each quip's place depends on the quips alone, not on the order they were
/// read in.
std::vector<std::size_t> drawOrder(const std::vector<Quip>& quips, std::string_view seed);

/// Reads a date written YYYY-MM-DD as its day number; false when `text` is
/// not such a date, or no real one (2027-02-29).
bool parseDate(std::string_view text, std::int64_t& day);

/// The place in the order (from 0) of the day's first quip: 50 times the
/// day number, modulo the count of quips.
std::size_t firstPosition(std::int64_t day, std::size_t count);

/// The day's quip file: the 50 quips of the order from firstPosition on,
/// taken cyclically, each as its setup and punch line, every line ended by
/// CR LF. `order` is not empty.
std::string dayFile(const std::vector<Quip>& quips, const std::vector<std::size_t>& order,
                    std::int64_t day);
