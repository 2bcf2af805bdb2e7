// The process's end on POSIX systems: the report goes to descriptor 1
// unbuffered, in one write where the system allows.

#include "runtime/process.h"

#include "runtime/posix_io.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

void startProcess() {
    // One poll tells which of the three are closed. Each is opened in turn,
    // and open takes the lowest free descriptor, which is the one missing.
    pollfd standard[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    if (retryInterrupted([&] { return ::poll(standard, 3, 0); }) >= 0) {
        for (const pollfd& fd : standard) {
            if ((fd.revents & POLLNVAL) != 0) {
                retryInterrupted([] { return ::open("/dev/null", O_RDWR); });
            }
        }
    }
    // Past RLIMIT_FSIZE a write then fails with EFBIG, which is reported as
    // a disk write error like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
}

void writeStandardOutput(const std::uint8_t* bytes, std::size_t size) {
    // A failure is ignored: there is nowhere left to report it.
    storeAll(STDOUT_FILENO, bytes, size);
}

void writeStandardError(const std::uint8_t* bytes, std::size_t size) {
    storeAll(STDERR_FILENO, bytes, size);
}

void endProcess(std::uint8_t status) {
    std::exit(status);
}
