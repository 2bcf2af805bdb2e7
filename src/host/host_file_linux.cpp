// LineFile's host services on Linux: POSIX file descriptors, a lookup that
// forgives the case of file names carried over from DOS media, and the
// replacement of a file through a new one renamed over it, so that a reader
// (the board showing the bulletin to a caller) never sees a mix of the two.

#include "host/errno_codes_linux.h"
#include "host/host_file.h"
#include "host/new_file_name.h"
#include "runtime/posix_io.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint8_t upperAscii(std::uint8_t byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - ('a' - 'A')) : byte;
}

bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (upperAscii(static_cast<std::uint8_t>(*a)) !=
            upperAscii(static_cast<std::uint8_t>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

int openRetrying(const char* name, int flags) {
    return retryUnlessInterrupted([&] { return ::open(name, flags | O_CLOEXEC, 0666); });
}

int openAtRetrying(int folder, const char* name, int flags) {
    return retryUnlessInterrupted([&] { return ::openat(folder, name, flags | O_CLOEXEC, 0666); });
}

int descriptor(HostFile file) {
    return static_cast<int>(file);
}

HostFile fileOf(int fd) {
    return static_cast<HostFile>(fd);
}

// Calls `visit` with the name of each entry of the open directory `dir`, to
// the end or to a failed read. Reads it with getdents64 into the caller's
// scratch space, since opendir allocates.
template <typename Visit>
void forEachEntry(int dir, std::uint8_t* scratch, std::size_t scratchSize, Visit visit) {
    for (;;) {
        ssize_t got = retryInterrupted([&] { return getdents64(dir, scratch, scratchSize); });
        if (got <= 0) {
            return;
        }
        for (ssize_t at = 0; at < got;) {
            dirent64 entry;
            std::memcpy(&entry, scratch + at, offsetof(dirent64, d_name));
            visit(reinterpret_cast<const char*>(scratch + at + offsetof(dirent64, d_name)));
            at += entry.d_reclen;
        }
    }
}

// Counts the entries of the current directory whose name equals `name`
// ignoring case, and copies the first of them to `found` (room for
// maxNameLength + 1 bytes). A directory that cannot be read has none.
int countCaseVariants(const char* name, char* found, std::size_t maxNameLength,
                      std::uint8_t* scratch, std::size_t scratchSize) {
    int dir = openRetrying(".", O_RDONLY | O_DIRECTORY);
    if (dir < 0) {
        return 0;
    }
    int matches = 0;
    forEachEntry(dir, scratch, scratchSize, [&](const char* entryName) {
        if (sameIgnoringCase(entryName, name) && ++matches == 1) {
            std::size_t length = strnlen(entryName, maxNameLength);
            std::memcpy(found, entryName, length);
            found[length] = '\0';
        }
    });
    ::close(dir);
    return matches;
}

// The one entry that matches `name` ignoring case, in `found`; false when
// there is none, or several (which of them would be a guess).
bool findCaseVariant(const char* name, char* found, std::size_t maxNameLength,
                     std::uint8_t* scratch, std::size_t scratchSize) {
    return countCaseVariants(name, found, maxNameLength, scratch, scratchSize) == 1;
}

HostOpen opened(int fd, IoDirection direction) {
    if (fd < 0) {
        return {HostFile::none, ioCodeForErrno(errno, direction)};
    }
    return {fileOf(fd), 0};
}

// Opens `name` with `flags`; where the exact name is missing, opens its one
// case variant instead. Gives -1 with errno set on failure.
int openAnyCase(const char* name, int flags, std::uint8_t* scratch, std::size_t scratchSize) {
    int fd = openRetrying(name, flags);
    if (fd >= 0 || errno != ENOENT) {
        return fd;
    }
    char variant[256];
    if (!findCaseVariant(name, variant, sizeof variant - 1, scratch, scratchSize)) {
        errno = ENOENT;
        return -1;
    }
    return openRetrying(variant, flags);
}

// -- The files open for reading ---------------------------------------------
// A bulletin that is one of them (through a symbolic or a hard link) is
// refused: the quip file is never written.

struct OpenForReading {
    int descriptor;
    dev_t device;
    ino_t inode;
};
std::array<OpenForReading, 4> openForReading{};
std::size_t openForReadingCount = 0;

void rememberReading(int fd, const struct stat& status) {
    if (openForReadingCount < openForReading.size()) {
        openForReading[openForReadingCount++] = {fd, status.st_dev, status.st_ino};
    }
}

void forgetReading(int fd) {
    for (std::size_t i = 0; i < openForReadingCount; ++i) {
        if (openForReading[i].descriptor == fd) {
            openForReading[i] = openForReading[--openForReadingCount];
            return;
        }
    }
}

bool openForReadingNow(const struct stat& status) {
    for (std::size_t i = 0; i < openForReadingCount; ++i) {
        if (openForReading[i].device == status.st_dev && openForReading[i].inode == status.st_ino) {
            return true;
        }
    }
    return false;
}

int statRetrying(int folder, const char* name, struct stat& status, int flags) {
    return retryUnlessInterrupted([&] { return ::fstatat(folder, name, &status, flags); });
}

// -- Where a written file's bytes belong ------------------------------------

// The folder and the name of the file itself, past every symbolic link, so
// that replacing it leaves a link a link and puts the new file where the old
// one was. `folder` is AT_FDCWD or a descriptor opened here.
struct Location {
    int folder = AT_FDCWD;
    char name[NAME_MAX + 1] = {};
    bool exists = false;
    struct stat status {};
};

void closeFolder(int folder) {
    if (folder != AT_FDCWD) {
        ::close(folder);
    }
}

bool copyName(char* to, const char* from, std::size_t length) {
    if (length > NAME_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(to, from, length);
    to[length] = '\0';
    return true;
}

// Follows the link `where` names to what it points at. Gives false with
// errno set on failure, and false with errno 0 for a link to a folder
// ("dir/", "..") or to a name that cannot be replaced beside it.
bool followLink(Location& where, char* text, std::size_t textSize) {
    ssize_t length = retryUnlessInterrupted(
        [&] { return ::readlinkat(where.folder, where.name, text, textSize - 1); });
    if (length < 0) {
        return false;
    }
    text[length] = '\0';
    const char* slash = std::strrchr(text, '/');
    const char* last = slash != nullptr ? slash + 1 : text;
    if (*last == '\0' || std::strcmp(last, ".") == 0 || std::strcmp(last, "..") == 0) {
        errno = 0;
        return false;
    }
    if (slash != nullptr) {
        // The folder part, from the link's own folder: "/x" is the root.
        std::size_t folderLength = slash == text ? 1 : static_cast<std::size_t>(slash - text);
        char saved = text[folderLength];
        text[folderLength] = '\0';
        int folder = openAtRetrying(where.folder, text, O_PATH | O_DIRECTORY);
        text[folderLength] = saved;
        if (folder < 0) {
            return false;
        }
        closeFolder(where.folder);
        where.folder = folder;
    }
    return copyName(where.name, last, std::strlen(last));
}

// Finds the file `name` of the current directory, or its one case variant,
// past its links. Gives 0 or an errno; -1 when a link leads to something that
// cannot be replaced beside it, which is then written through the link.
int locate(const char* name, Location& where, std::uint8_t* scratch, std::size_t scratchSize) {
    copyName(where.name, name, std::strlen(name));
    if (statRetrying(AT_FDCWD, name, where.status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            return errno;
        }
        char variant[NAME_MAX + 1];
        if (!findCaseVariant(name, variant, NAME_MAX, scratch, scratchSize)) {
            return 0; // a new file under the name as the program spells it
        }
        copyName(where.name, variant, std::strlen(variant));
        if (statRetrying(AT_FDCWD, variant, where.status, AT_SYMLINK_NOFOLLOW) != 0) {
            return errno == ENOENT ? 0 : errno;
        }
    }
    char text[PATH_MAX];
    for (int hops = 0; S_ISLNK(where.status.st_mode); ++hops) {
        if (hops == 40) {
            return ELOOP;
        }
        if (!followLink(where, text, sizeof text)) {
            return errno != 0 ? errno : -1;
        }
        if (statRetrying(where.folder, where.name, where.status, AT_SYMLINK_NOFOLLOW) != 0) {
            return errno == ENOENT ? 0 : errno; // a dangling link: its target is made
        }
    }
    where.exists = true;
    return 0;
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
    char newName[newFileNameLength + 1];
    char target[NAME_MAX + 1];
};
Replacement replacement{AT_FDCWD, -1, {}, {}};
volatile std::sig_atomic_t replacing = 0;
bool discardAtExit = false;

// Removes the new files that killed runs left in `folder`: those no living
// run holds locked.
void removeLeftBehind(int folder, std::uint8_t* scratch, std::size_t scratchSize) {
    int dir = openAtRetrying(folder, ".", O_RDONLY | O_DIRECTORY);
    if (dir < 0) {
        return;
    }
    forEachEntry(dir, scratch, scratchSize, [&](const char* entryName) {
        if (!isNewFileName(entryName)) {
            return;
        }
        int fd = openAtRetrying(dir, entryName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        struct stat status;
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &status) == 0 &&
            S_ISREG(status.st_mode)) {
            ::unlinkat(dir, entryName, 0);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    });
    ::close(dir);
}

void discardAtProcessExit() {
    hostDiscardUnfinished();
}

// Removes and closes a new file that will not be used. Its folder stays
// open: until the new file is handed out, the folder is the caller's.
void dropNewFile(int fd) {
    hostDiscardUnfinished();
    ::close(fd);
}

// Creates the new file beside `where`, locked, with the old file's mode and,
// where the run may, its owner and group. Gives the descriptor, or -1 with
// errno set.
int createNewFile(const Location& where) {
    // What differs between overlapping runs: the stack's address (randomised
    // per process) and the monotonic clock's nanoseconds.
    std::uint64_t state = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&state));
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    state ^= static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
             static_cast<std::uint64_t>(now.tv_nsec);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Noted before the create, so that a signal right after it still
        // finds the file to remove; before the create, removing the name
        // finds nothing.
        makeNewFileName(replacement.newName, state);
        replacement.folder = where.folder;
        std::memcpy(replacement.target, where.name, sizeof replacement.target);
        replacing = 1;
        int fd = openAtRetrying(where.folder, replacement.newName, O_WRONLY | O_CREAT | O_EXCL);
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
        // and another name is tried. Without locks (ENOLCK, or a lock that
        // fails otherwise) the run still gets its bulletin.
        struct stat status;
        if (retryUnlessInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0 &&
            errno == EWOULDBLOCK) {
            dropNewFile(fd);
            continue;
        }
        if (retryUnlessInterrupted([&] { return ::fstat(fd, &status); }) != 0) {
            int error = errno;
            dropNewFile(fd);
            errno = error;
            return -1;
        }
        if (status.st_nlink == 0) {
            replacing = 0;
            ::close(fd);
            continue;
        }
        if (where.exists) {
            const struct stat& old = where.status;
            if ((status.st_uid != old.st_uid || status.st_gid != old.st_gid) &&
                retryUnlessInterrupted([&] { return ::fchown(fd, old.st_uid, old.st_gid); }) != 0) {
                // Not the owner's to give: keep the group at least, if the
                // run is one of its members; otherwise the run's own, which
                // is no failure of the run.
                if (retryUnlessInterrupted(
                        [&] { return ::fchown(fd, static_cast<uid_t>(-1), old.st_gid); }) != 0) {
                    errno = 0;
                }
            }
            if ((status.st_mode & 07777) != (old.st_mode & 07777) &&
                retryUnlessInterrupted([&] { return ::fchmod(fd, old.st_mode & 07777); }) != 0) {
                int error = errno;
                dropNewFile(fd);
                errno = error;
                return -1;
            }
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Whether the run may replace `where` by a rename: a folder with the sticky
// bit (as /tmp) lets only the file's owner, the folder's owner and root do it.
bool mayRenameOver(const Location& where) {
    uid_t me = ::geteuid();
    if (me == 0 || where.status.st_uid == me) {
        return true;
    }
    struct stat folder;
    if (statRetrying(where.folder, ".", folder, 0) != 0) {
        return true; // the rename will tell
    }
    return (folder.st_mode & S_ISVTX) == 0 || folder.st_uid == me;
}

// A create that meets a missing folder (a link into one) is "path not
// found": the file itself is what the create would make.
HostOpen failedCreate(int error) {
    return {HostFile::none,
            ioCodeForErrno(error == ENOENT ? ENOTDIR : error, IoDirection::writing)};
}

} // namespace

HostLookup hostFindName(const char* name, char* found, std::size_t foundSize, std::uint8_t* scratch,
                        std::size_t scratchSize) {
    auto give = [&](const char* text) {
        std::size_t length = foundSize == 0 ? 0 : strnlen(text, foundSize - 1);
        if (foundSize != 0) {
            std::memcpy(found, text, length);
            found[length] = '\0';
        }
    };
    struct stat status;
    if (statRetrying(AT_FDCWD, name, status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
        give(name);
        return HostLookup::exact;
    }
    char variant[NAME_MAX + 1];
    int matches = countCaseVariants(name, variant, NAME_MAX, scratch, scratchSize);
    give(matches == 1 ? variant : name);
    return matches == 0   ? HostLookup::missing
           : matches == 1 ? HostLookup::caseVariant
                          : HostLookup::ambiguous;
}

HostOpen hostOpenExisting(const char* name, std::uint8_t* scratch, std::size_t scratchSize) {
    int fd = openAnyCase(name, O_RDONLY, scratch, scratchSize);
    if (fd < 0) {
        return opened(fd, IoDirection::reading);
    }
    // Linux opens a directory for reading without complaint; a quip file that
    // is a directory is refused here, as on systems that will not open one.
    struct stat status;
    if (retryUnlessInterrupted([&] { return ::fstat(fd, &status); }) == 0) {
        if (S_ISDIR(status.st_mode)) {
            ::close(fd);
            return {HostFile::none, codeAccessDenied};
        }
        rememberReading(fd, status);
    }
    return {fileOf(fd), 0};
}

HostOpen hostCreate(const char* name, std::uint8_t* scratch, std::size_t scratchSize) {
    Location where;
    int found = locate(name, where, scratch, scratchSize);
    if (found > 0) {
        closeFolder(where.folder);
        return failedCreate(found);
    }
    int inPlaceFlags = O_WRONLY | O_TRUNC;
    const char* inPlaceName = where.name;
    if (found < 0) {
        closeFolder(where.folder);
        where.folder = AT_FDCWD;
        inPlaceName = name; // through the link, and let the system judge it
    } else if (where.exists) {
        const struct stat& status = where.status;
        if (openForReadingNow(status) || S_ISDIR(status.st_mode)) {
            closeFolder(where.folder);
            return {HostFile::none, codeAccessDenied};
        }
        // Read-only by its permission bits, even to root: the sysop's word.
        bool regular = S_ISREG(status.st_mode);
        if (regular && (status.st_mode & 0222) == 0) {
            closeFolder(where.folder);
            return {HostFile::none, codeAccessDenied};
        }
        if (retryUnlessInterrupted(
                [&] { return ::faccessat(where.folder, where.name, W_OK, AT_EACCESS); }) != 0) {
            int error = errno;
            closeFolder(where.folder);
            return failedCreate(error);
        }
        // A device or a FIFO has no content to replace, and a file of
        // several names must change under all of them: both are written in
        // place, as is a file the run may write but not rename over.
        if (!regular || status.st_nlink > 1 || !mayRenameOver(where)) {
            found = -1;
        }
    }
    if (found == 0) {
        removeLeftBehind(where.folder, scratch, scratchSize);
        int fd = createNewFile(where);
        if (fd >= 0) {
            if (!discardAtExit) {
                // Every end of the run goes through exit or a signal handler;
                // this covers the first, the handlers call it themselves.
                std::atexit(discardAtProcessExit);
                discardAtExit = true;
            }
            return {fileOf(fd), 0};
        }
        // A folder the run may not create in still lets it write a bulletin
        // that it may write.
        if (!where.exists || (errno != EACCES && errno != EPERM)) {
            int error = errno;
            closeFolder(where.folder);
            return failedCreate(error);
        }
    }
    int fd = openAtRetrying(where.folder, inPlaceName, inPlaceFlags);
    int error = errno;
    closeFolder(where.folder);
    if (fd < 0) {
        return failedCreate(error);
    }
    return {fileOf(fd), 0};
}

HostRead hostRead(HostFile file, std::uint8_t* into, std::size_t size) {
    ssize_t got = retryUnlessInterrupted([&] { return ::read(descriptor(file), into, size); });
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
            return retryUnlessInterrupted([&] { return ::write(descriptor(file), from, count); });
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
    // Renamed while still open and locked, so that no sweep takes it for a
    // file left behind. A rename over an existing file on ext4 starts the
    // new data on its way to the disk, as a crash would otherwise leave an
    // empty bulletin.
    int renamed = retryUnlessInterrupted([] {
        return ::renameat(replacement.folder, replacement.newName, replacement.folder,
                          replacement.target);
    });
    if (renamed != 0) {
        int error = errno;
        hostAbandon(file);
        return ioCodeForErrno(error, IoDirection::writing);
    }
    replacing = 0;
    closeFolder(replacement.folder);
    replacement.folder = AT_FDCWD;
    return hostClose(file);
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

HostFile hostStandardOutput() {
    return fileOf(STDOUT_FILENO);
}

std::uint8_t hostClose(HostFile file) {
    forgetReading(descriptor(file));
    // Linux releases the descriptor even when close is interrupted, so EINTR
    // is no failure and is not retried. Errors that close reports are those of
    // output stored late, hence the write direction.
    if (::close(descriptor(file)) != 0 && errno != EINTR) {
        return ioCodeForErrno(errno, IoDirection::writing);
    }
    return 0;
}
