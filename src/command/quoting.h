// Names and pieces of files as the companions' messages show them. A folder
// may be shared with other accounts, so a name or a quip may hold bytes
// that a terminal acts on (an escape sets the window's title or clears the
// screen; a C1 control does the same on many terminals): nothing of the
// kind reaches the terminal. A name is written as the system's own shell
// reads it back (a POSIX shell, or cmd.exe on Windows), quoted where it must
// be, so that a command line a message suggests runs as it stands when
// pasted there. The rule for names is the system's, in quoting_<platform>.cpp;
// pieces of text are shown one way everywhere.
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

/// `name` (a name or an argument, as the system gives them) as the system's
/// shell reads it back, for a message and for a command it suggests: as it
/// is when it holds only letters, digits, the punctuation that shell takes
/// as part of a word, and UTF-8 characters from U+00A0 up (unless `quotes`
/// is always); otherwise quoted, with each control character, each
/// bidirectional control and each byte of no character shown escaped in a
/// form that shell passes through without acting on it. On POSIX systems
/// "a b" is 'a b' and "x\ey" is 'x'$'\033''y' (quoting_posix.cpp); on
/// Windows "a b" is "a b" and "x\ey" is "x<U+001B>y" (quoting_windows.cpp).
std::string quotedName(std::string_view name, Quotes quotes = Quotes::whereNeeded);

/// `name` as a word of a command line that a message suggests: quoted, and
/// the current folder ("./", or ".\" on Windows) before a name that begins
/// with "-", which the command would take for an option.
std::string commandWord(std::string_view name);

/// A piece of UTF-8 text (a quip's characters, a glyph) as a message shows
/// it: always in single quotes, the characters a terminal acts on escaped as
/// $'\ooo', the same on every system, since it is read, never pasted.
std::string quotedUtf8Text(std::string_view text);

/// A piece of a file's text (code page 437) as a message shows it: each
/// byte as the glyph callers see, as quotedUtf8Text() shows text, with the
/// control bytes below the blank and DEL escaped rather than drawn, since
/// the board sends those to a caller's terminal as they are.
std::string quotedText(std::span<const std::uint8_t> bytes);
