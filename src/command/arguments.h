// The companions' command line, the one reader of it: their own options,
// --help and --version, the FILE or FILEs named, and the exit statuses
// every companion ends with.
#pragma once

#include <span>
#include <string>
#include <vector>

/// Exit statuses shared by the companion programs: 0 done, 1 done with
/// findings on standard error, 2 failed. What status 1 means for a program
/// that has no findings is that program's own (the view's statusNotWritten).
inline constexpr int statusClean = 0;
inline constexpr int statusFindings = 1;
inline constexpr int statusFailed = 2;

/// One of a program's own options: a flag without an argument.
struct CommandFlag {
    const char* name; ///< the long name, without "--"
    char letter;      ///< the short one
    bool* given;      ///< made true when the option is given
};

/// One of a program's own options that takes an argument.
struct CommandOption {
    const char* name;   ///< the long name, without "--"
    char letter;        ///< the short one
    std::string* value; ///< set to the argument when the option is given; the last one counts
    bool* given;        ///< made true when the option is given
};

/// What a program's command line may hold besides --help and --version.
struct CommandLine {
    std::span<const CommandFlag> flags;
    const char* usage;       ///< the --help text
    const char* fileVerb;    ///< what is done to FILE ("checked"), for the error at a second one
    const char* defaultFile; ///< FILE when none is named
    std::span<const CommandOption> options = {};
    /// Where a program that takes several FILEs, at least one, gets them all;
    /// `file` is then the first.
    std::vector<std::string>* files = nullptr;
    /// What its usage calls them ("SOURCE"), for the error when none is named.
    const char* filesName = "FILE";
};

/// Gives what `argc`/`argv` asks for: the flags given set, and `file` the
/// one FILE named or the default, with statusGoOn. Gives the status to end
/// with instead after printing the usage (-h, --help) or version (-V,
/// --version) to standard output, or a usage error to standard error.
inline constexpr int statusGoOn = -1;
int readCommandLine(int argc, char** argv, const CommandLine& line, std::string& file);
