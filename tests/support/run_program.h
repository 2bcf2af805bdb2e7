// Test support: runs a shell command in a directory, as the end-to-end tests
// run the built program.
#pragma once

#include <string>

struct RunResult {
    int status;         ///< exit status, or 128 + signal number
    std::string output; ///< everything written to standard output
};

/// Runs `command` with /bin/sh in `directory`, standard input and error on
/// /dev/null, no descriptor of the test process inherited, and in a session
/// of its own, so that it has no controlling terminal.
RunResult runInDirectory(const std::string& directory, const std::string& command);

/// `text` quoted for the shell.
std::string shellQuoted(const std::string& text);

struct CapturedRun {
    int status;         ///< exit status, or 128 + signal number
    std::string output; ///< everything written to standard output
    std::string errors; ///< everything written to standard error
};

/// As runInDirectory, with standard error captured as well.
CapturedRun runCapturing(const std::string& directory, const std::string& command);
