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
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// About the size of the bulletin a run makes from the sample quip file.
constexpr std::size_t bulletinSize = 1450;

unsigned char buffer[lineFileFirstReadSize];
unsigned char entries[lineFileBufferSize];

// The bulletin's store, step for step as quipz makes it. When the program's
// store changes, change this to match, or the floor no longer measures what
// a run must do. Today: the bulletin and its folder are looked at (the
// bulletin not followed through a link; the folder for its owner and mode)
// and the bulletin's write permission checked; the folder is read for new
// files that killed runs left behind; the new bulletin is created beside
// the old one under a name of its own, private (0600), locked and looked at
// (for the owner and mode to carry over), given the old one's mode before any
// byte is written, written in one piece, forced out to the disk,
// closed (a second descriptor keeping its lock) and renamed over the old
// one.
bool storeBulletin(const unsigned char* bytes, std::size_t size) {
    struct stat old {};
    struct stat here {};
    if (fstatat(AT_FDCWD, "QUIPZ.BBS", &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        (fstatat(AT_FDCWD, ".", &here, 0) != 0 ||
         faccessat(AT_FDCWD, "QUIPZ.BBS", W_OK, AT_EACCESS) != 0 || geteuid() != old.st_uid)) {
        return false;
    }
    int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    while (getdents64(folder, entries, sizeof entries) > 0) {
    }
    close(folder);
    // Floors run side by side in one folder, as runs may: each new file has
    // a name of its own, from the clock as the program's is.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char name[] = ".QUIPZ.BBS.000000000";
    for (long n = now.tv_nsec, i = 19; i > 10; --i, n /= 10) {
        name[i] = static_cast<char>('0' + n % 10);
    }
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    struct stat created {};
    mode_t mode = old.st_mode != 0 ? old.st_mode & 07777 : 0644;
    bool written = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &created) == 0 &&
                   fchmod(fd, mode) == 0 && write(fd, bytes, size) == static_cast<ssize_t>(size) &&
                   fdatasync(fd) == 0;
    int keeper = written ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    bool closed = close(fd) == 0;
    bool stored = keeper >= 0 && closed && renameat(AT_FDCWD, name, AT_FDCWD, "QUIPZ.BBS") == 0;
    return (keeper < 0 || close(keeper) == 0) && stored;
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
