// The bulletin's layout as the other programs and the tests know it: its
// size, its lines, where the quip stands. bulletin.cpp holds its lines to
// these.
#pragma once

#include <cstddef>

/// Number of lines of every bulletin.
inline constexpr std::size_t bulletinLineCount = 23;

/// The screen column (from 1) where the setup and punch lines begin.
inline constexpr std::size_t quipColumn = 11;

/// Size of a bulletin whose setup and punch lines are both empty.
inline constexpr std::size_t bulletinBaseSize = 1365;
