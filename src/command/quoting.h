// Names and pieces of files as the companions' messages show them. A folder
// may be shared with other accounts, so a name or a quip may hold bytes
// that a terminal acts on (an escape sets the window's title or clears the
// screen; a C1 control does the same on many terminals): nothing of the
// kind reaches the terminal. A name is written as a shell reads it back,
// quoted where it must be, so that a command line a message suggests runs
// as it stands.
//
// The companions draw code page 437 as UTF-8 glyphs, so the terminal they
// write to is taken to be one that reads UTF-8: a valid UTF-8 character
// from U+00A0 up is shown as it is, but for the bidirectional controls,
// which would turn the order a name reads in, and every other byte that is
// not printable ASCII is escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class Quotes : std::uint8_t {
    whereNeeded, ///< a plain name stands as it is
    always,      ///< a piece of a text, which reads better in quotes
};

/// `name` as a shell reads it back, for a message: as it is when it holds
/// only letters, digits, "%+,-./:@_" and UTF-8 characters from U+00A0 up
/// (unless `quotes` is always); otherwise in single quotes, a "'" as \', and
/// each control byte (C0, DEL, a UTF-8 C1 control), each byte of a
/// bidirectional control (U+061C, U+200E, U+200F, U+202A-U+202E,
/// U+2066-U+2069) and each byte of no valid UTF-8 character as $'\ooo' (or
/// $'\n', $'\t' and the other letters a shell knows), outside the quotes:
/// "a b" is 'a b', "x\ey" is 'x'$'\033''y', "" is ''.
std::string quotedName(std::string_view name, Quotes quotes = Quotes::whereNeeded);

/// `name` as a word of a command line that a message suggests: quoted, and
/// "./" before a name that begins with "-", which the command would take
/// for an option.
std::string commandWord(std::string_view name);

/// A piece of a file's text (code page 437) as a message shows it: each
/// byte as the glyph callers see, always in quotes, with the control bytes
/// below the blank and DEL escaped as in quotedName() rather than drawn, since
/// the board sends those to a caller's terminal as they are.
std::string quotedText(std::span<const std::uint8_t> bytes);
