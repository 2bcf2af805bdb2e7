// Test support: a reader that reads a file over and over, as a board's
// program would, while the test replaces it.
#pragma once

#include <string>
#include <vector>

/// A process of the test's own, forked at its start, that reads `path`
/// whole again and again until stopped, and keeps every read that is none
/// of the `whole` texts. A process, not a thread: the tests fork for every
/// run, and a fork while another thread runs can leave the child hung under
/// QEMU's user emulation.
class ReaderProcess {
  public:
    ReaderProcess(const std::string& path, const std::vector<std::string>& whole);
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;
    ~ReaderProcess();

    struct Seen {
        unsigned long reads = 0;
        std::vector<std::string> torn; ///< the first few reads that were not whole
    };

    /// Stops the reader and gives what it saw; once.
    Seen stop();

  private:
    int pid_ = -1;
    int stopWrite_ = -1; ///< closed to stop the reader
    int results_ = -1;   ///< what it saw, to read at the end
};
