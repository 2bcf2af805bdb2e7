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

/// A command started by startInDirectory and not yet waited for.
struct StartedRun {
    int pid;    ///< the shell's process, which execs the command's first word
    int output; ///< read end of its standard output
};

/// Starts `command` as runInDirectory runs it, without waiting for it.
StartedRun startInDirectory(const std::string& directory, const std::string& command);

/// Waits for a run started by startInDirectory and gives its result.
RunResult finishRun(const StartedRun& run);

/// `text` quoted for the shell.
std::string shellQuoted(const std::string& text);

struct CapturedRun {
    int status;         ///< exit status, or 128 + signal number
    std::string output; ///< everything written to standard output
    std::string errors; ///< everything written to standard error
    /// The largest resident size of the shell and of what it ran and waited
    /// for, in KiB, as getrusage gives it for a child (from wait4).
    long peakKiB = 0;
};

/// As runInDirectory, with standard error captured as well.
CapturedRun runCapturing(const std::string& directory, const std::string& command);

/// The shell words that start the built program at `path`: the path, quoted,
/// and in a cross build the target's emulator before it.
std::string programCommand(const std::string& path);

/// Whether programCommand starts programs under an emulator.
bool underEmulator();

/// Shell text that runs `command` with a FIFO named `fifo` made first and a
/// reader copying what comes through it to the file `copy`, and gives the
/// command's status once the reader is done. The FIFO is opened once more
/// after the command, so that a reader still waiting for a writer (a
/// command that never opened it) ends too.
std::string withFifoReader(const std::string& fifo, const std::string& copy,
                           const std::string& command);
