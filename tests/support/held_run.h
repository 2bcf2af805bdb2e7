// Test support: a command held by strace at a system call, so that a test
// can look at the files, or start another run, while it waits there.
#pragma once

#include "run_program.h"

#include <string>

/// Where strace holds a command at its call: as the call returns, or before
/// the call is made.
enum class HeldAt : unsigned char { exit, entry };

/// A command started under strace, which holds it at the first return of a
/// system call (or before its first entry) until the test lets it go. strace's log and the
/// command's exit status are kept in the parent of the command's directory, as held.log and
/// held.status: one held run at a time in a parent.
class HeldRun {
  public:
    /// Starts `command` (shell words) in `directory` as startInDirectory
    /// does, `exports` (shell text, as "export NAME=value; ") run first. It
    /// is held at the first return of one of `calls`, a set of system calls
    /// as strace's -e trace= takes it, counting only the calls on `path` if
    /// one is given (strace's -P); or, `at` entry, before that call is made.
    HeldRun(const std::string& directory, const std::string& exports, const std::string& calls,
            const std::string& command, const std::string& path = "", HeldAt at = HeldAt::exit);
    HeldRun(const HeldRun&) = delete;
    HeldRun& operator=(const HeldRun&) = delete;

    /// Waits, 30 seconds at most, until the command is held at its call.
    bool held();

    /// Lets the command go on and waits for its end: its exit status, or -1
    /// if the status did not come within 30 seconds. The log is removed, and
    /// the status once read, so that another run may be held in the parent.
    int finish();

  private:
    std::string log_;
    std::string status_;
    HeldAt at_;
    StartedRun run_;
};
