// A file's identity as a POSIX host reads it from a file's status.
#pragma once

#include "host/file_identity.h"

#include <sys/stat.h>

/// The identity of the file whose status is `status`.
inline HostFileIdentity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

/// Whether two statuses are of one file. The type is compared too: an inode
/// number freed and given again at once may come back as another kind of
/// file.
inline bool sameFile(const struct stat& a, const struct stat& b) {
    return identityOf(a) == identityOf(b) && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}
