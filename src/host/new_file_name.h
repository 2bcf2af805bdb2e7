// The name a new bulletin is written under, beside the one it replaces,
// until it is moved into place: ".QUIPZ.BBS." and six letters or digits.
// Every host names it alike, so that what the sysop's documentation says of
// it holds on each system, and a run removes only files of this form that
// earlier runs left, never one of the sysop's own.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t newFileNameLength = 17;

// Writes a fresh name into `name` (newFileNameLength characters and a NUL),
// drawn from `state`, which it advances. Runs that overlap must draw other
// names: seed `state` from what differs between them.
void makeNewFileName(char* name, std::uint64_t& state);

// Whether `name` has the form that makeNewFileName gives.
bool isNewFileName(const char* name);
