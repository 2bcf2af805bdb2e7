// What the command line may ask of a run. A board's event may start the
// program with parameters of its own, so only two exact words, given alone,
// mean anything; every other argument is ignored and the run goes ahead.
#pragma once

#include <cstdint>
#include <span>

enum class Request : std::uint8_t {
    run,     ///< make the bulletin
    usage,   ///< "--help": say how the program is used
    version, ///< "--version": say which version this is
};

/// The request of the arguments `argv[1]` to `argv[argc - 1]`: usage or
/// version only for exactly "--help" or "--version" as the one argument.
Request requestOf(int argc, const char* const* argv);

/// The text that answers `request` (usage or version), ended by a line feed.
std::span<const std::uint8_t> answerText(Request request);

/// Writes the answer to `request` (usage or version) to standard output and
/// ends the process, before any file or the terminal is touched: status 0,
/// or the write failure's code when the text could not be stored.
[[noreturn]] void answerRequest(Request request);
