// Where a name of a folder leads, for a POSIX host's file services: the
// file itself past its symbolic links, which are followed one step at a time
// by the host, never by the kernel, and each only where file_rules.h trusts
// it. The walk is the system's own (path_walk_linux.cpp: O_PATH, /proc).
// With it, the few system calls the file services and the walk share, each
// retried as posix_io.h says.
#pragma once

#include "host/file_rules.h"
#include "runtime/posix_io.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

inline int openAtRetrying(int folder, const char* name, int flags) {
    return retryUnlessInterrupted([&] { return ::openat(folder, name, flags | O_CLOEXEC, 0666); });
}

inline int statAtRetrying(int folder, const char* name, struct stat& status, int flags) {
    return retryUnlessInterrupted([&] { return ::fstatat(folder, name, &status, flags); });
}

inline int statRetrying(int fd, struct stat& status) {
    return retryUnlessInterrupted([&] { return ::fstat(fd, &status); });
}

/// The errno of a call that gave `result`: 0 when it succeeded.
inline int errorOf(int result) {
    return result < 0 ? errno : 0;
}

/// Closes `fd`, which will not be used, and gives -1 with errno `error`.
inline int giveUp(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

/// The folder the host takes names in (hostEnterFolder): AT_FDCWD, the
/// process's current directory, until a folder is entered.
int currentFolder();

/// Makes `folder`, a descriptor opened by a walk, the folder the host takes
/// names in; AT_FDCWD makes it the process's current directory again. The
/// descriptor it replaces is closed, unless `keep` is that descriptor.
void setCurrentFolder(int folder, int keep);

/// Closes a folder's descriptor opened here; AT_FDCWD and the current
/// folder are left alone.
inline void closeFolder(int folder) {
    if (folder != AT_FDCWD && folder != currentFolder()) {
        ::close(folder);
    }
}

/// An entry of a folder: the folder, by a descriptor opened here (or the
/// current folder), and the entry's name in it.
struct Place {
    int folder = currentFolder();
    char name[NAME_MAX + 1] = {};
    /// The entry is a link of /proc, which names an open file rather than
    /// a path (/dev/stdin leads to one): the kernel follows it.
    bool procLink = false;
};

/// The O_NOFOLLOW that an open of `place` takes: none for a link of /proc.
inline int noFollowFor(const Place& place) {
    return place.procLink ? 0 : O_NOFOLLOW;
}

/// What the host last refused for want of trust, or gave up waiting on,
/// for the words of hostRefusalWords.
struct RefusalNote {
    Distrust why = Distrust::none;
    bool waitGivenUp = false; ///< a FIFO's other end did not come in time
    std::uint32_t owner = 0;  ///< the entry's owner
    std::uint32_t run = 0;    ///< the run's own user
    std::uint32_t links = 0;  ///< the entry's names
    char kind = 0;            ///< 'p' a FIFO, 's' a socket, 'd' a device; else 0
    char entry[NAME_MAX + 1] = {};
};
extern RefusalNote refusalNote;

/// Notes that the entry `entry`, whose status is `status`, was refused for
/// `why`.
void noteRefusal(Distrust why, const struct stat& status, const char* entry);

/// Names `place`'s entry `name` (`length` bytes). Gives 0, or ENAMETOOLONG.
int setName(Place& place, const char* name, std::size_t length);
int setName(Place& place, const char* name);

/// The status of `folder` itself. Gives 0 or an errno.
int statFolder(int folder, struct stat& status);

/// Who owns the entry whose status is `entry`, in the folder whose status is
/// `folder`, as file_rules.h asks it (namesGuarded left as it is).
Ownership ownershipOf(const struct stat& entry, const struct stat& folder);

// Each link is opened as itself, and its owner and its text read from that
// one opening, so that a link swapped in meanwhile is never followed
// unchecked. A text that ends in a folder ("dir/", "..") ends at the folder
// itself, "." in it; a link of /proc ends the walk, with procLink set and
// the status of what the kernel finds through it. The errno is EACCES for a
// link the run does not trust, ELOOP after too many, ENOENT or ENOTDIR for a
// folder on the way that is missing or is none; st_mode is 0 where the walk
// ends at no entry.
/// Follows the link at `place` to its end, left in `place` and `status`; 0 or an errno.
int followLinks(Place& place, struct stat& status);

/// Walks `path` as followLinks walks a link's text, from place.folder, or
/// from the root when it is absolute: each folder on the way opened as
/// itself, each link followed only where file_rules.h trusts it. A path that
/// ends in '/' ends at the folder itself, "." in it.
int followPath(Place& place, const char* path, struct stat& status);
