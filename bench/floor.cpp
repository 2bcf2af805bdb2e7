// The floor under a run's cost: a program that makes the system calls every
// run of quipz must make, in the order it makes them, and nothing else:
// the splash's one-second sleep, the quip file opened once to count its
// lines and seed the choice with the local time of day, then again to read
// it, and the bulletin stored. A run's CPU time over the floor's is what
// quipz's own work costs. Built with the same compiler and flags as quipz.
//
// Any step that fails ends the program with status 1, so that a floor that
// skipped its work can never pass for a cheap one.
#include "textfile/line_file.h"

#include <cerrno>
#include <cstddef>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

// About the size of the bulletin a run makes from the sample quip file.
constexpr std::size_t bulletinSize = 1450;

unsigned char buffer[lineFileFirstReadSize];

// The bulletin's store, step for step as quipz makes it. When the program's
// store changes, change this to match, or the floor no longer measures what
// a run must do. Today: an existing bulletin is opened for writing without
// being cut (it is created only when missing), written in one piece, then cut
// to the length written, and closed.
bool storeBulletin(const unsigned char* bytes, std::size_t size) {
    int fd = open("QUIPZ.BBS", O_WRONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = open("QUIPZ.BBS", O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        return false;
    }
    bool stored = write(fd, bytes, size) == static_cast<ssize_t>(size) &&
                  ftruncate(fd, static_cast<off_t>(size)) == 0;
    return close(fd) == 0 && stored;
}

} // namespace

int main() {
    timespec second{1, 0};
    if (nanosleep(&second, nullptr) != 0) {
        return 1;
    }

    // The first pass over the quip file, and the time of day in the local
    // zone (which reads the zone file) to seed the choice.
    int quips = open("QUIPZ.TXT", O_RDONLY | O_CLOEXEC);
    if (quips < 0) {
        return 1;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) {
        return 1;
    }
    close(quips);

    // The second pass reads the lines of the chosen quip.
    quips = open("QUIPZ.TXT", O_RDONLY | O_CLOEXEC);
    if (quips < 0) {
        return 1;
    }
    ssize_t got = read(quips, buffer, sizeof buffer);
    if (got < 0) {
        return 1;
    }
    std::size_t size =
        static_cast<std::size_t>(got) < bulletinSize ? static_cast<std::size_t>(got) : bulletinSize;
    bool stored = storeBulletin(buffer, size);
    close(quips);
    return stored ? 0 : 1;
}
