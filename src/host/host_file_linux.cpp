// The Linux host's own ways with files: a folder read by getdents64, and
// whether the kernel guards hard links, from /proc, and how its setting is
// named.

#include "host/host_file_posix.h"

#include "host/path_walk.h"
#include "runtime/posix_io.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// Reads with getdents64 into the caller's scratch space, since opendir
// allocates. A record that does not fit in what was read gives EIO (one of
// length 0 would be read again for ever).
int readFolder(int dir, std::uint8_t* scratch, std::size_t scratchSize,
               void (*visit)(const char* name, void* context), void* context) {
    constexpr std::size_t nameAt = offsetof(dirent64, d_name);
    for (;;) {
        ssize_t got = retryInterrupted([&] { return getdents64(dir, scratch, scratchSize); });
        if (got <= 0) {
            return errorOf(static_cast<int>(got));
        }
        for (std::size_t at = 0, end = static_cast<std::size_t>(got); at < end;) {
            dirent64 entry;
            if (end - at < nameAt) {
                return EIO;
            }
            std::memcpy(&entry, scratch + at, nameAt);
            const char* name = reinterpret_cast<const char*>(scratch + at + nameAt);
            if (entry.d_reclen <= nameAt || entry.d_reclen > end - at ||
                std::memchr(name, '\0', entry.d_reclen - nameAt) == nullptr) {
                return EIO;
            }
            visit(name, context);
            at += entry.d_reclen;
        }
    }
}

// Whether the kernel lets no account give a file another name unless it may
// read and write the file. A run that cannot read the setting (a service
// that sees no /proc/sys) cannot tell: a file of several names in a shared
// folder is refused there, as where the setting is off, since any account
// may have given a private file of the sysop's a name in it.
NameGuard systemGuardsNames() {
    int fd = openAtRetrying(AT_FDCWD, "/proc/sys/fs/protected_hardlinks", O_RDONLY);
    if (fd < 0) {
        return NameGuard::unknown;
    }
    char setting = 0;
    ssize_t got = retryInterrupted([&] { return ::read(fd, &setting, 1); });
    ::close(fd);
    if (got != 1 || setting < '0' || setting > '9') {
        return NameGuard::unknown;
    }
    return setting == '0' ? NameGuard::unguarded : NameGuard::guarded;
}

NameGuardWords systemNameGuardWords() {
    return {"(fs.protected_hardlinks is 0): copy the file in its place, or set "
            "fs.protected_hardlinks to 1",
            "(/proc/sys/fs/protected_hardlinks): copy the file in its place, or let the run read "
            "that setting"};
}
