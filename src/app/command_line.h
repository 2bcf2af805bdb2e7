// What the command line may ask of a run. A board's event may start the
// program with parameters of its own, so only two exact words, given alone,
// mean anything (and on Windows "/?", that system's own way to ask for
// help); every other argument is ignored and the run goes ahead.
#pragma once

#include "runtime/byte_string.h"

#include <cstdint>
#include <span>

enum class Request : std::uint8_t {
    run,     ///< make the bulletin
    usage,   ///< "--help": say how the program is used
    version, ///< "--version": say which version this is
};

/// The request of the arguments `argv[1]` to `argv[argc - 1]`: usage or
/// version only for exactly "--help" (or the system's word for help) or
/// "--version" as the one argument.
Request requestOf(int argc, const char* const* argv);

/// The text that answers `request` (usage or version), ended by a line feed.
std::span<const std::uint8_t> answerText(Request request);

/// Writes the answer to `request` (usage or version) to standard output and
/// ends the process, before any file or the terminal is touched: status 0,
/// or the write failure's code when the text could not be stored.
[[noreturn]] void answerRequest(Request request);

/// The usage's first part, the same on every system: the command line and
/// what a run does.
inline constexpr auto usageHead =
    cp437("Usage: quipz [--help | --version]\n"
          "\n"
          "Run in the board's display folder, quipz picks one quip at random\n"
          "from QUIPZ.TXT and writes the display file QUIPZ.BBS. It takes no\n"
          "option: any other argument is ignored and the run goes ahead.\n"
          "\n");

/// What the system the build is for has of its own (command_line_<platform>.cpp):
/// whether `argument` is its word for help besides "--help" ("/?" on
/// Windows; none on Linux, where a board may pass "/?" as a parameter of
/// its own).
bool isSystemHelpWord(const char* argument);

/// The usage text, usageHead and the system's options, ended by a line
/// feed, naming where the system's sysops read more: the manual page quipz(1) on Linux, README.TXT
/// beside the program on Windows.
std::span<const std::uint8_t> usageText();
