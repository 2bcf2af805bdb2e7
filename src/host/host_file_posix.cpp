// LineFile's host services on a POSIX system: file descriptors, a lookup that
// forgives the case of file names carried over from DOS media, and the
// replacement of a file through a new one renamed over it, so that a reader
// (the board showing the bulletin to a caller) never sees a mix of the two.
//
// A display folder may be shared with other accounts, so what is found in it
// is taken only as file_rules.h trusts it. Symbolic links are followed one
// step at a time (path_walk.h); every file is opened relative to the
// folder it was found in, never through a link (O_NOFOLLOW), and looked at
// again once open, so that nothing swapped in between the look and the open
// is used. What decides is in file_rules.cpp; here are the calls. What each
// system does its own way (reading a folder, guarding names) is in its
// host_file_<platform>.cpp, behind host_file_posix.h.

#include "host/host_file_posix.h"
#include "host/errno_codes_posix.h"
#include "host/file_identity_posix.h"
#include "host/file_rules.h"
#include "host/host_file.h"
#include "host/new_file_name.h"
#include "host/open_for_reading.h"
#include "host/path_walk.h"
#include "runtime/ascii_case.h"
#include "runtime/posix_io.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int descriptor(HostFile file) {
    return static_cast<int>(file);
}

HostFile fileOf(int fd) {
    return static_cast<HostFile>(fd);
}

// -- Reading a folder --------------------------------------------------------

// Calls `visit` with the name of each entry of the open directory `dir`,
// as readFolder reads them.
template <typename Visit>
int forEachEntry(int dir, std::uint8_t* scratch, std::size_t scratchSize, Visit visit) {
    return readFolder(
        dir, scratch, scratchSize,
        [](const char* name, void* context) { (*static_cast<Visit*>(context))(name); }, &visit);
}

// Calls `visit` with the name of each entry of the open directory `dir`
// that matches `name` ignoring case, as forEachEntry reads them.
template <typename Visit>
int forEachCaseVariant(int dir, const char* name, std::uint8_t* scratch, std::size_t scratchSize,
                       Visit visit) {
    return forEachEntry(dir, scratch, scratchSize, [&](const char* entryName) {
        if (sameIgnoringCase(entryName, name)) {
            visit(entryName);
        }
    });
}

// -- The one lookup of a name ---------------------------------------------------

struct Lookup {
    HostLookup found;
    /// What looking at the entry found gave: 0 when it is there, ENOENT when
    /// there is no entry to use, or the errno of a failure (the look's, or
    /// that of reading the folder).
    int error;
};

// Finds the entry of the current folder that stands for `name`: the
// entry of that very name, or else the one entry that matches it ignoring
// case, whose name goes to `variant` (room for NAME_MAX + 1). `look` is what
// the caller does with an entry (looks at it, or opens it): it gives 0 or an
// errno, and ENOENT only when the entry is not there. A folder that cannot
// be opened has no variants; one that cannot be read is a failure.
template <typename Look>
Lookup lookUp(const char* name, Look look, char* variant, std::uint8_t* scratch,
              std::size_t scratchSize) {
    int error = look(name);
    if (error != ENOENT) {
        return {HostLookup::exact, error};
    }
    int dir = openAtRetrying(currentFolder(), ".", O_RDONLY | O_DIRECTORY);
    if (dir < 0) {
        return {HostLookup::missing, ENOENT};
    }
    int matches = 0;
    int unread = forEachCaseVariant(dir, name, scratch, scratchSize, [&](const char* entryName) {
        if (++matches == 1) {
            std::size_t length = strnlen(entryName, NAME_MAX);
            std::memcpy(variant, entryName, length);
            variant[length] = '\0';
        }
    });
    ::close(dir);
    if (unread != 0) {
        return {HostLookup::missing, unread};
    }
    if (matches != 1) {
        return {matches == 0 ? HostLookup::missing : HostLookup::ambiguous, ENOENT};
    }
    return {HostLookup::caseVariant, look(variant)};
}

// -- What the rules are told --------------------------------------------------

FileKind kindOf(const struct stat& status) {
    mode_t type = status.st_mode & S_IFMT;
    return type == 0         ? FileKind::missing
           : type == S_IFREG ? FileKind::regular
           : type == S_IFDIR ? FileKind::directory
                             : FileKind::device;
}

// What the rules need to know of the entry whose status is `status`, in the
// folder whose status is `folder`, found at `place`.
FoundFile describe(const struct stat& status, const struct stat& folder, const Place& place) {
    FoundFile file;
    file.kind = kindOf(status);
    file.links = static_cast<std::uint32_t>(status.st_nlink);
    file.writeBits = (status.st_mode & 0222) != 0;
    file.readByRun = file.kind != FileKind::missing && openForReadingNow(identityOf(status));
    file.ownership = ownershipOf(status, folder);
    // What a link of /proc leads to is a file the process holds open
    // already, one its starter handed it (/dev/stdout): its own.
    if (place.procLink) {
        file.ownership.owner = file.ownership.run;
    }
    if (file.links > 1 && file.kind != FileKind::directory && file.ownership.folderShared) {
        file.ownership.namesGuarded = systemGuardsNames();
    }
    return file;
}

// -- Opening what was found -------------------------------------------------
// A FIFO or a device may keep an open waiting for the other end for good, so
// the first open never waits (O_NONBLOCK). What waits afterwards (a reader
// for a FIFO's writer, a second open of a FIFO to write for its reader) is
// only begun once a Ctrl-C noted before it has been looked at: the signal
// may have come before the call that would wait for it.

// Opens `place` as `access` (O_RDONLY or O_WRONLY) without waiting and not
// through a link (but a link of /proc). A FIFO that has no reader yet
// refuses a writer with ENXIO.
int openWithoutWaiting(const Place& place, int access) {
    return openAtRetrying(place.folder, place.name,
                          access | noFollowFor(place) | O_NONBLOCK | O_NOCTTY);
}

// -- Waiting for a FIFO's other end -----------------------------------------
// The other end may never come. A run with a terminal waits for it until a
// Ctrl-C; a run with none (cron, a service) has no one to end the wait, and
// would hold the daily job for good, so all its waits on FIFOs together end
// after fifoWaitBoundSeconds, with ETIMEDOUT. Its FIFOs stay open without
// waiting (O_NONBLOCK), and each read or write that would wait polls for
// what is left of the bound.

/// How long, in all, a run with no terminal waits for FIFOs: far more than
/// a program feeding the quip file or taking the bulletin needs.
constexpr long fifoWaitBoundSeconds = 60;

// Whether the process has a terminal, whose user can end a wait with Ctrl-C.
bool hasTerminal() {
    static int known = -1;
    if (known < 0) {
        int fd = openAtRetrying(AT_FDCWD, "/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK);
        known = fd >= 0 ? 1 : 0;
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return known == 1;
}

// The end of the bound, set at the first wait.
timespec fifoDeadline{};
bool fifoDeadlineSet = false;

// What is left of the bound, in `left`; nullptr for a run that waits for
// good (one with a terminal).
const timespec* timeLeft(timespec& left) {
    if (hasTerminal()) {
        return nullptr;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!fifoDeadlineSet) {
        fifoDeadline = now;
        fifoDeadline.tv_sec += fifoWaitBoundSeconds;
        fifoDeadlineSet = true;
    }
    left.tv_sec = fifoDeadline.tv_sec - now.tv_sec;
    left.tv_nsec = fifoDeadline.tv_nsec - now.tv_nsec;
    if (left.tv_nsec < 0) {
        left.tv_nsec += 1'000'000'000;
        --left.tv_sec;
    }
    if (left.tv_sec < 0) {
        left = {};
    }
    return &left;
}

// Whether a FIFO's descriptor stays open without waiting: in a run with
// no terminal, so that its waits keep to the bound.
bool waitsBounded(const struct stat& status) {
    return S_ISFIFO(status.st_mode) && !hasTerminal();
}

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT), or the bound
// ends. SIGINT is held off from the look at a noted Ctrl-C until ppoll
// waits, so that one coming in between still ends the wait. With `fd` -1,
// waits a moment (`pause`) instead. Gives 0, or -1 with errno set (EINTR
// for a Ctrl-C, ETIMEDOUT at the end of the bound).
int waitOn(int fd, short events, const timespec* pause = nullptr) {
    sigset_t held;
    sigset_t before;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigprocmask(SIG_BLOCK, &held, &before);
    int result = -1;
    for (;;) {
        result = -1;
        if (interruptPending()) {
            errno = EINTR;
            break;
        }
        timespec left{};
        const timespec* bound = timeLeft(left);
        if (bound != nullptr && left.tv_sec == 0 && left.tv_nsec == 0) {
            refusalNote.waitGivenUp = true;
            errno = ETIMEDOUT;
            break;
        }
        if (pause != nullptr &&
            (bound == nullptr || pause->tv_sec < bound->tv_sec ||
             (pause->tv_sec == bound->tv_sec && pause->tv_nsec < bound->tv_nsec))) {
            bound = pause;
        }
        pollfd wanted{fd, events, 0};
        result = ::ppoll(&wanted, fd < 0 ? 0 : 1, bound, &before);
        if (result > 0 || (result == 0 && pause != nullptr)) {
            result = 0;
            break;
        }
        if (result < 0 && errno != EINTR) {
            break;
        }
    }
    int error = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return result < 0 ? -1 : 0;
}

// Notes that the wait on the FIFO `entry` was given up.
void noteGivenUp(const char* entry) {
    std::size_t length = strnlen(entry, NAME_MAX);
    std::memcpy(refusalNote.entry, entry, length);
    refusalNote.entry[length] = '\0';
    refusalNote.waitGivenUp = true;
    refusalNote.kind = 'p';
}

// Opens `place` again to write, waiting for a FIFO's reader, unless a
// Ctrl-C has come already. With the bound, the FIFO is asked again every
// little while, since no call waits for a reader with a bound of its own.
int openWaitingToWrite(const Place& place) {
    if (interruptPending()) {
        errno = EINTR;
        return -1;
    }
    if (hasTerminal()) {
        return openAtRetrying(place.folder, place.name, O_WRONLY | noFollowFor(place) | O_NOCTTY);
    }
    constexpr timespec pause{0, 20'000'000};
    for (;;) {
        if (waitOn(-1, 0, &pause) != 0) {
            return -1;
        }
        int fd = openWithoutWaiting(place, O_WRONLY);
        if (fd >= 0 || errno != ENXIO) {
            return fd;
        }
    }
}

// Makes `fd`'s reads and writes wait again, as a FIFO's and a device's do.
// O_NONBLOCK is the one flag of those F_SETFL sets that this host opens with.
int waitAgain(int fd) {
    return retryInterrupted([&] { return ::fcntl(fd, F_SETFL, 0); });
}

// Checks that `fd`, just opened, is the file `looked` describes, and gives
// its status in `status`. Gives 0 or an errno: EACCES for another file.
int checkOpened(int fd, const struct stat& looked, struct stat& status) {
    if (statRetrying(fd, status) != 0) {
        return errno;
    }
    return sameFile(status, looked) ? 0 : EACCES;
}

// A FIFO opened without waiting may have no writer yet, and reads from it
// would end at once: it waits until one has bytes to read or has come and
// gone, as the open that waits for a writer would have. The wait is on the
// descriptor itself, not on a second open of the name: a writer that has
// come and gone already has left its bytes in the FIFO, and a new open
// would wait for another one for good. Then, as a device opened so, its
// reads are made to wait again, but in a run whose waits keep to the
// bound. Gives the descriptor to read, or -1 with errno set; `fd` is closed
// on failure.
int readyToRead(int fd, const struct stat& status) {
    if (S_ISFIFO(status.st_mode) && waitOn(fd, POLLIN) != 0) {
        return giveUp(fd, errno);
    }
    if (!S_ISREG(status.st_mode) && !waitsBounded(status) && waitAgain(fd) != 0) {
        return giveUp(fd, errno);
    }
    return fd;
}

// What an open of an existing file is for.
enum class OpenFor : std::uint8_t {
    reading, ///< its bytes: a FIFO's writer is waited for
    looking, ///< which file it is: nothing is waited for
};

// Takes `fd`, just opened without waiting at `place`, if the rules let it be
// read; `looked` is its status as a walk through links found it (st_mode 0
// when nothing was looked at). For reading, it is made ready to read and
// noted as a file the run reads. Gives the descriptor, or -1 with errno set
// (EACCES for a file refused); `fd` is closed on failure.
int acceptForReading(int fd, const Place& place, const struct stat& looked, OpenFor purpose) {
    struct stat status;
    struct stat folder;
    int error = statRetrying(fd, status) != 0 ? errno : 0;
    if (error == 0 && looked.st_mode != 0 && !sameFile(status, looked)) {
        error = EACCES;
    }
    if (error == 0) {
        error = statFolder(place.folder, folder);
    }
    if (error == 0) {
        FoundFile file = describe(status, folder, place);
        if (refusalToRead(file) != 0) {
            if (Distrust why = distrustOf(file); why != Distrust::none) {
                noteRefusal(why, status, place.name);
            }
            error = EACCES;
        }
    }
    if (error != 0) {
        return giveUp(fd, error);
    }
    if (purpose == OpenFor::looking) {
        return fd;
    }
    fd = readyToRead(fd, status);
    if (fd >= 0) {
        rememberReading(fileOf(fd), identityOf(status));
    } else if (errno == ETIMEDOUT) {
        noteGivenUp(place.name);
    }
    return fd;
}

// Opens for reading what the symbolic link at `place` leads to, if the run
// trusts every link on the way, in the folder the walk ends in; `looked` is
// the status the walk found there. Gives the descriptor, or -1 with errno
// set.
int openThroughLinks(Place& place, struct stat& looked) {
    int error = followLinks(place, looked);
    if (error == 0 && looked.st_mode == 0) {
        error = ENOENT;
    }
    if (error != 0) {
        errno = error;
        return -1;
    }
    int fd = openWithoutWaiting(place, O_RDONLY);
    if (fd < 0 && errno == ELOOP) {
        errno = EACCES; // a link put there since the walk looked
    }
    return fd;
}

// -- The replacement under way ----------------------------------------------
// Its new file, named as new_file_name.h says, lies beside the file it
// replaces. It is locked while its run lives, so that a later run can tell
// one left behind by a killed run (unlocked) and remove it.

// What a signal handler needs to remove the new file: plain values, written
// before `replacing` is set.
struct Replacement {
    int folder;
    int descriptor;
    char newName[maxNewFileNameLength + 1];
    char target[NAME_MAX + 1];
    /// The old file's mode, given to the new one (0 where there was none).
    mode_t mode;
};
Replacement replacement{AT_FDCWD, -1, {}, {}, 0};
volatile std::sig_atomic_t replacing = 0;
bool discardAtExit = false;

void discardAtProcessExit() {
    hostDiscardUnfinished();
}

// Removes the new files for `target` that killed runs left in `folder`:
// those of the run's own user, of one name, that no living run holds
// locked. In a folder where other accounts may rename entries, one could
// put a file of its own under such a name between this look and the
// removal; it could remove that file itself, so nothing is lost to it.
void removeLeftBehind(int folder, const char* target, std::uint8_t* scratch,
                      std::size_t scratchSize) {
    int dir = openAtRetrying(folder, ".", O_RDONLY | O_DIRECTORY);
    if (dir < 0) {
        return;
    }
    forEachEntry(dir, scratch, scratchSize, [&](const char* entryName) {
        if (!isNewFileName(entryName, target)) {
            return;
        }
        int fd = openAtRetrying(dir, entryName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            return;
        }
        struct stat status;
        FoundFile found;
        if (::fstat(fd, &status) == 0) {
            found.kind = kindOf(status);
            found.links = static_cast<std::uint32_t>(status.st_nlink);
            found.ownership.run = ::geteuid();
            found.ownership.owner = status.st_uid;
            if (isOwnLeftover(found) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                ::unlinkat(dir, entryName, 0);
            }
        }
        ::close(fd);
    });
    ::close(dir);
}

// Removes and closes a new file that will not be used. Its folder stays
// open: until the new file is handed out, the folder is the caller's.
void dropNewFile(int fd) {
    int error = errno;
    hostDiscardUnfinished();
    ::close(fd);
    errno = error;
}

// The seed of the new file's name: what differs between overlapping runs,
// the stack's address (randomised per process) and the monotonic clock.
std::uint64_t nameSeed() {
    std::uint64_t state = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&state));
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return state ^ (static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
                    static_cast<std::uint64_t>(now.tv_nsec));
}

// Creates the new file for `target` in `folder`, locked, and notes it as the
// replacement under way. Gives the descriptor and the file's status, or -1
// with errno set.
int createNewFile(int folder, const char* target, struct stat& status) {
    std::uint64_t state = nameSeed();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Noted before the create, so that a signal right after it still
        // finds the file to remove; before the create, removing the name
        // finds nothing.
        makeNewFileName(replacement.newName, target, state);
        replacement.folder = folder;
        replacing = 1;
        // Private until it is given its owner, group and mode: no other
        // account may open it in between and read what is written later.
        int fd = retryUnlessInterrupted([&] {
            return ::openat(folder, replacement.newName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            0600);
        });
        if (fd < 0) {
            replacing = 0;
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        replacement.descriptor = fd;
        // A run sweeping the folder may have taken the file for one left
        // behind between its creation and the lock: then it holds the lock,
        // or has removed the file, and another name is tried. Without locks
        // (ENOLCK, or a lock that fails otherwise) the run still gets its
        // bulletin.
        if (retryUnlessInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0 &&
            errno == EWOULDBLOCK) {
            dropNewFile(fd);
            continue;
        }
        if (statRetrying(fd, status) != 0) {
            dropNewFile(fd);
            return -1;
        }
        if (status.st_nlink == 0) {
            replacing = 0;
            ::close(fd);
            continue;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Whether a new file with no old one to take its mode from is made
// readable and writable by the group of a setgid folder the group may write
// (hostGroupSharesNewFiles).
bool groupSharesNewFiles = false;

// The mode a new file with no old one gets: what creating it with 0666 under
// the process's umask would have given, and, where the companions ask it, in
// a setgid folder its group may write, readable and writable by that group,
// so that the group's other accounts can replace it.
mode_t newFileMode(int folder) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = 0666 & ~mask;
    struct stat folderStatus;
    if (groupSharesNewFiles && statFolder(folder, folderStatus) == 0 &&
        (folderStatus.st_mode & S_ISGID) != 0 && (folderStatus.st_mode & S_IWGRP) != 0) {
        mode |= S_IRGRP | S_IWGRP;
    }
    return mode;
}

// Gives the new file `fd`, whose status is `status`, the old one's mode
// and, where the run may, its owner and group. Gives false with errno set
// when the mode cannot be set.
bool takeOldLooks(int fd, const struct stat& status, const struct stat& old) {
    if ((status.st_uid != old.st_uid || status.st_gid != old.st_gid) &&
        retryUnlessInterrupted([&] { return ::fchown(fd, old.st_uid, old.st_gid); }) != 0) {
        // Not the owner's to give: keep the group at least, if the run is one
        // of its members; otherwise the run's own, which is no failure.
        retryUnlessInterrupted([&] { return ::fchown(fd, static_cast<uid_t>(-1), old.st_gid); });
    }
    return (status.st_mode & 07777) == (old.st_mode & 07777) ||
           retryUnlessInterrupted([&] { return ::fchmod(fd, old.st_mode & 07777); }) == 0;
}

// -- Writing what was found -------------------------------------------------

// The file to be written: where its name led, and what was found there.
struct Target {
    Place place;
    struct stat status {}; ///< st_mode 0 where there is no such file yet
};

// Finds the file `name` of the current folder, or its one case variant,
// past the links the run trusts. Gives 0 or an errno.
int locate(const char* name, Target& target, std::uint8_t* scratch, std::size_t scratchSize) {
    char variant[NAME_MAX + 1];
    Lookup found = lookUp(
        name,
        [&](const char* entry) {
            return errorOf(
                statAtRetrying(currentFolder(), entry, target.status, AT_SYMLINK_NOFOLLOW));
        },
        variant, scratch, scratchSize);
    if (found.error == ENOENT) {
        target.status.st_mode = 0; // a new file under the name as the program spells it
        return setName(target.place, name);
    }
    if (found.error != 0) {
        return found.error;
    }
    int error = setName(target.place, found.found == HostLookup::caseVariant ? variant : name);
    if (error == 0 && S_ISLNK(target.status.st_mode)) {
        error = followLinks(target.place, target.status);
    }
    return error;
}

// A create that meets a missing folder (a link into one) is "path not
// found": the file itself is what the create would make.
std::uint8_t createCode(int error) {
    return ioCodeForErrno(error == ENOENT ? ENOTDIR : error, IoDirection::writing);
}

HostOpen failedCreate(Target& target, int error) {
    closeFolder(target.place.folder);
    return {HostFile::none, createCode(error)};
}

// What writing the target is decided on. Gives 0 or an errno.
int gatherFacts(const Target& target, WriteFacts& facts) {
    struct stat folder;
    if (int error = statFolder(target.place.folder, folder); error != 0) {
        return error;
    }
    facts.file = describe(target.status, folder, target.place);
    // What a link of /proc names is no entry of a folder to replace.
    facts.file.writtenThrough = target.place.procLink;
    if (facts.file.kind != FileKind::missing &&
        retryUnlessInterrupted([&] {
            return ::faccessat(target.place.folder, target.place.name, W_OK, AT_EACCESS);
        }) != 0) {
        facts.accessRefusal = createCode(errno);
    }
    return 0;
}

// Starts replacing the target through a new file for `name` beside it, once
// the folder is swept of those killed runs left. Gives the descriptor, or
// -1 with errno set.
int startReplacement(const char* name, const Target& target, std::uint8_t* scratch,
                     std::size_t scratchSize) {
    removeLeftBehind(target.place.folder, name, scratch, scratchSize);
    struct stat status;
    int fd = createNewFile(target.place.folder, name, status);
    if (fd < 0) {
        return -1;
    }
    bool looksRight = target.status.st_mode != 0
                          ? takeOldLooks(fd, status, target.status)
                          : retryUnlessInterrupted([&] {
                                return ::fchmod(fd, newFileMode(target.place.folder));
                            }) == 0;
    if (!looksRight) {
        dropNewFile(fd);
        return -1;
    }
    std::memcpy(replacement.target, target.place.name, sizeof replacement.target);
    replacement.mode = target.status.st_mode & 07777;
    if (!discardAtExit) {
        // Every end of the run goes through exit or a signal handler; this
        // covers the first, the handlers call it themselves.
        std::atexit(discardAtProcessExit);
        discardAtExit = true;
    }
    return fd;
}

// Opens the target itself for writing, once it is known to be the file that
// was looked at; a regular file is then cut to length 0. A FIFO with no
// reader yet is opened again, to wait for one. Gives the descriptor, or -1
// with errno set.
int openInPlace(const Target& target) {
    int fd = openWithoutWaiting(target.place, O_WRONLY);
    if (fd < 0 && errno == ENXIO && S_ISFIFO(target.status.st_mode)) {
        fd = openWaitingToWrite(target.place);
    }
    if (fd < 0 && errno == ELOOP) {
        errno = EACCES; // a link put there since it was looked at
    }
    if (fd < 0 && errno == ETIMEDOUT) {
        noteGivenUp(target.place.name);
    }
    if (fd < 0) {
        return -1;
    }
    struct stat status;
    if (int error = checkOpened(fd, target.status, status); error != 0) {
        return giveUp(fd, error);
    }
    int ready = S_ISREG(status.st_mode) ? retryUnlessInterrupted([&] { return ::ftruncate(fd, 0); })
                : waitsBounded(status)  ? 0
                                        : waitAgain(fd);
    return ready == 0 ? fd : giveUp(fd, errno);
}

// Puts the new file in the target's place, as hostFinish does.
std::uint8_t putInPlace(int fd) {
    // The data is on the disk, and every error the system still had for it
    // (an NFS server reports write-back errors at the close) is known, before
    // the new file takes the old one's place: a failure reported after the
    // rename would leave today's bulletin. A second descriptor holds the
    // lock meanwhile, so that no sweeping run takes the closed file for one
    // left behind.
    int keeper = -1;
    int failed = 0;
    // A write by a run that is not root takes the set-user-ID bit off the
    // file (and the set-group-ID bit of one its group may run): the old
    // file's mode is given again once every byte is in.
    if ((replacement.mode & (S_ISUID | S_ISGID)) != 0) {
        failed = retryUnlessInterrupted([&] { return ::fchmod(fd, replacement.mode); });
    }
    if (failed == 0) {
        failed = retryUnlessInterrupted([&] { return ::fdatasync(fd); });
    }
    if (failed == 0) {
        keeper = retryUnlessInterrupted([&] { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); });
        failed = keeper < 0 ? -1 : 0;
    }
    if (failed == 0) {
        replacement.descriptor = keeper;
        // Linux releases the descriptor even when close is interrupted.
        failed = ::close(fd) != 0 && errno != EINTR ? -1 : 0;
    }
    if (failed == 0) {
        failed = retryUnlessInterrupted([] {
            return ::renameat(replacement.folder, replacement.newName, replacement.folder,
                              replacement.target);
        });
    }
    if (failed != 0) {
        int error = errno;
        hostAbandon(fileOf(replacement.descriptor));
        return ioCodeForErrno(error, IoDirection::writing);
    }
    replacing = 0;
    closeFolder(replacement.folder);
    replacement.folder = AT_FDCWD;
    // The bulletin is today's now: what the spare descriptor's close says
    // changes nothing of it.
    ::close(keeper);
    return 0;
}

} // namespace

std::uint8_t hostEnterFolder(const char* path) {
    refusalNote = {};
    Place place;
    struct stat status;
    int error = 0;
    // "dir" and "dir/" both name the folder: the walk ends at "." in it.
    std::size_t length = std::strlen(path);
    char folderPath[PATH_MAX];
    if (length + 2 > sizeof folderPath) {
        error = ENAMETOOLONG;
    } else {
        std::memcpy(folderPath, path, length);
        folderPath[length] = '/';
        folderPath[length + 1] = '\0';
        error = followPath(place, folderPath, status);
    }
    if (error == 0 && (status.st_mode == 0 || !S_ISDIR(status.st_mode))) {
        error = status.st_mode == 0 ? ENOENT : ENOTDIR;
    }
    if (error != 0) {
        closeFolder(place.folder);
        errno = error;
        return ioCodeForErrno(error == ENOENT ? ENOTDIR : error, IoDirection::reading);
    }
    // The folder of a replacement under way stays open for it.
    setCurrentFolder(place.folder, replacing != 0 ? replacement.folder : AT_FDCWD);
    return 0;
}

std::uint8_t hostReturnToStartFolder() {
    setCurrentFolder(AT_FDCWD, replacing != 0 ? replacement.folder : AT_FDCWD);
    return 0;
}

bool hostInStartFolder() {
    struct stat here;
    struct stat start;
    return currentFolder() == AT_FDCWD ||
           (statFolder(currentFolder(), here) == 0 && statFolder(AT_FDCWD, start) == 0 &&
            sameFile(here, start));
}

bool hostIsFolder(const char* name, std::uint8_t* scratch, std::size_t scratchSize) {
    Target target;
    bool folder = locate(name, target, scratch, scratchSize) == 0 && S_ISDIR(target.status.st_mode);
    closeFolder(target.place.folder);
    return folder;
}

std::uint8_t hostForEachCaseVariant(const char* name,
                                    void (*visit)(const char* entry, void* context), void* context,
                                    std::uint8_t* scratch, std::size_t scratchSize) {
    int dir = openAtRetrying(currentFolder(), ".", O_RDONLY | O_DIRECTORY);
    int error = errorOf(dir);
    if (error == 0) {
        error = forEachCaseVariant(dir, name, scratch, scratchSize,
                                   [&](const char* entryName) { visit(entryName, context); });
        ::close(dir);
    }
    errno = error;
    return error == 0 ? 0 : ioCodeForErrno(error, IoDirection::reading);
}

void hostGroupSharesNewFiles() {
    groupSharesNewFiles = true;
}

HostLookup hostFindName(const char* name, char* found, std::size_t foundSize, std::uint8_t* scratch,
                        std::size_t scratchSize) {
    char variant[NAME_MAX + 1];
    struct stat status;
    Lookup lookup = lookUp(
        name,
        [&](const char* entry) {
            return errorOf(statAtRetrying(currentFolder(), entry, status, AT_SYMLINK_NOFOLLOW));
        },
        variant, scratch, scratchSize);
    const char* text = lookup.found == HostLookup::caseVariant ? variant : name;
    if (foundSize != 0) {
        std::size_t length = strnlen(text, foundSize - 1);
        std::memcpy(found, text, length);
        found[length] = '\0';
    }
    return lookup.found;
}

namespace {

HostOpen openExisting(const char* name, std::uint8_t* scratch, std::size_t scratchSize,
                      OpenFor purpose) {
    refusalNote = {};
    Place place;
    int fd = -1;
    char variant[NAME_MAX + 1];
    Lookup found = lookUp(
        name,
        [&](const char* entry) {
            if (int error = setName(place, entry); error != 0) {
                return error;
            }
            fd = openWithoutWaiting(place, O_RDONLY);
            return errorOf(fd);
        },
        variant, scratch, scratchSize);
    struct stat looked {};
    int error = found.error;
    if (error == ELOOP) { // a symbolic link, which O_NOFOLLOW does not open
        fd = openThroughLinks(place, looked);
        error = errorOf(fd);
    }
    if (error == 0) {
        fd = acceptForReading(fd, place, looked, purpose);
        error = errorOf(fd);
    }
    closeFolder(place.folder);
    if (error != 0) {
        return {HostFile::none, ioCodeForErrno(error, IoDirection::reading)};
    }
    return {fileOf(fd), 0};
}

} // namespace

HostOpen hostOpenExisting(const char* name, std::uint8_t* scratch, std::size_t scratchSize) {
    return openExisting(name, scratch, scratchSize, OpenFor::reading);
}

HostOpen hostOpenToLook(const char* name, std::uint8_t* scratch, std::size_t scratchSize) {
    return openExisting(name, scratch, scratchSize, OpenFor::looking);
}

HostOpen hostCreate(const char* name, std::uint8_t* scratch, std::size_t scratchSize) {
    refusalNote = {};
    Target target;
    WriteFacts facts;
    int error = locate(name, target, scratch, scratchSize);
    if (error == 0) {
        error = gatherFacts(target, facts);
    }
    if (error != 0) {
        return failedCreate(target, error);
    }
    WritePlan plan = planWrite(facts);
    if (plan.way == WriteWay::replace) {
        int fd = startReplacement(name, target, scratch, scratchSize);
        if (fd >= 0) {
            return {fileOf(fd), 0};
        }
        if (errno != EACCES && errno != EPERM) {
            return failedCreate(target, errno);
        }
        // A folder the run may not create in still lets it write a bulletin
        // that it may write.
        facts.folderTakesNewFiles = false;
        plan = planWrite(facts);
    }
    if (plan.way == WriteWay::refuse) {
        if (Distrust why = distrustOf(facts.file); why != Distrust::none) {
            noteRefusal(why, target.status, target.place.name);
        }
        closeFolder(target.place.folder);
        return {HostFile::none, plan.code};
    }
    int fd = openInPlace(target);
    if (fd < 0) {
        return failedCreate(target, errno);
    }
    closeFolder(target.place.folder);
    return {fileOf(fd), 0};
}

HostRead hostRead(HostFile file, std::uint8_t* into, std::size_t size) {
    // A FIFO left open without waiting is waited on here, within the bound.
    ssize_t got = retryUnlessInterrupted([&] { return ::read(descriptor(file), into, size); });
    while (got < 0 && errno == EAGAIN && waitOn(descriptor(file), POLLIN) == 0) {
        got = retryUnlessInterrupted([&] { return ::read(descriptor(file), into, size); });
    }
    if (got < 0) {
        return {0, ioCodeForErrno(errno, IoDirection::reading)};
    }
    return {static_cast<std::size_t>(got), 0};
}

HostWrite hostWrite(HostFile file, const std::uint8_t* bytes, std::size_t size) {
    // A partial write is asked again for the rest: the next call either
    // stores it or tells why not (a full disk gives ENOSPC, hence 101).
    StoreResult result = storeAll(
        [file](const std::uint8_t* from, std::size_t count) {
            auto put = [&] {
                return retryUnlessInterrupted(
                    [&] { return ::write(descriptor(file), from, count); });
            };
            ssize_t stored = put();
            while (stored < 0 && errno == EAGAIN && waitOn(descriptor(file), POLLOUT) == 0) {
                stored = put();
            }
            return stored;
        },
        bytes, size);
    if (result.stored == size) {
        return {size, 0};
    }
    return {result.stored, result.error != 0 ? ioCodeForErrno(result.error, IoDirection::writing)
                                             : codeDiskWriteError};
}

std::uint8_t hostFinish(HostFile file) {
    int fd = descriptor(file);
    if (replacing == 0 || replacement.descriptor != fd) {
        return hostClose(file); // written in place
    }
    return putInPlace(fd);
}

void hostAbandon(HostFile file) {
    if (replacing != 0 && replacement.descriptor == descriptor(file)) {
        hostDiscardUnfinished();
        closeFolder(replacement.folder);
        replacement.folder = AT_FDCWD;
    }
    ::close(descriptor(file));
}

void hostDiscardUnfinished() {
    if (replacing != 0) {
        replacing = 0;
        ::unlinkat(replacement.folder, replacement.newName, 0);
    }
}

HostFile hostStandardInput() {
    return fileOf(STDIN_FILENO);
}

HostFile hostStandardOutput() {
    return fileOf(STDOUT_FILENO);
}

std::uint8_t hostClose(HostFile file) {
    forgetReading(file);
    // Linux releases the descriptor even when close is interrupted, so EINTR
    // is no failure and is not retried. Errors that close reports are those of
    // output stored late, hence the write direction.
    if (::close(descriptor(file)) != 0 && errno != EINTR) {
        return ioCodeForErrno(errno, IoDirection::writing);
    }
    return 0;
}

namespace {

// Words built into a buffer of their own, cut to fit.
struct Words {
    char text[768];
    std::size_t length = 0;

    void add(const char* more) {
        for (; *more != '\0' && length + 1 < sizeof text; ++more) {
            text[length++] = *more;
        }
        text[length] = '\0';
    }

    void addNumber(std::uint32_t value) {
        char digits[12];
        std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(value));
        add(digits);
    }

    // A name as the words show it: printable ASCII as it is, any other byte
    // (a control, an escape, a byte of UTF-8 such as a bidirectional
    // control) as \xNN, so that no name planted in a folder sends the
    // terminal a control of its own.
    void addName(const char* name) {
        add("'");
        for (const char* at = name; *at != '\0'; ++at) {
            auto byte = static_cast<unsigned char>(*at);
            if (byte >= 0x20 && byte < 0x7f && byte != '\\' && byte != '\'') {
                char one[2] = {static_cast<char>(byte), '\0'};
                add(one);
            } else {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                add(escaped);
            }
        }
        add("'");
    }

    void addAccount(std::uint32_t account) {
        add("account ");
        addNumber(account);
    }
};

Words refusalWords;

const char* kindWords(char kind) {
    return kind == 'p' ? "a FIFO" : kind == 's' ? "a socket" : "a device";
}

} // namespace

const char* hostRefusalWords() {
    const RefusalNote& note = refusalNote;
    Words& words = refusalWords;
    words = {};
    words.text[0] = '\0';
    if (note.why == Distrust::none && !note.waitGivenUp) {
        return words.text;
    }
    if (note.entry[0] != '\0') {
        words.addName(note.entry);
        words.add(": ");
    }
    if (note.waitGivenUp) {
        words.add("no program came to the other end of the FIFO in ");
        words.addNumber(static_cast<std::uint32_t>(fifoWaitBoundSeconds));
        words.add(" seconds, and with no terminal no one can end the wait: given up");
        return words.text;
    }
    const char* what = note.why == Distrust::linkOfAnother   ? "a symbolic link"
                       : note.why == Distrust::nodeOfAnother ? kindWords(note.kind)
                                                             : "a file of several names";
    words.add(what);
    switch (note.why) {
    case Distrust::linkOfAnother:
    case Distrust::nodeOfAnother:
    case Distrust::namesOfAnother:
        words.add(note.why == Distrust::namesOfAnother ? " owned by " : " made by ");
        words.addAccount(note.owner);
        words.add(", and a run trusts only its own account's (");
        words.addAccount(note.run);
        words.add(") and root's: ");
        words.add(note.why == Distrust::linkOfAnother   ? "make the link as "
                  : note.why == Distrust::nodeOfAnother ? "make it as "
                                                        : "give it one name, or own it as ");
        words.addAccount(note.run);
        words.add(note.why == Distrust::nodeOfAnother ? ", or put a file in its place"
                                                      : ", or copy the file in its place");
        break;
    case Distrust::namesUnguarded:
        words.add(" in a folder that other accounts may write, where the system lets any "
                  "account give a file a name ");
        words.add(systemNameGuardWords().off);
        break;
    case Distrust::namesUnknown:
        words.add(" in a folder that other accounts may write, and whether the system lets "
                  "any account give a file a name cannot be read ");
        words.add(systemNameGuardWords().unknown);
        break;
    case Distrust::none:
        break;
    }
    return words.text;
}
