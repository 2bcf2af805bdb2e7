// LineFile's host services on Linux: POSIX file descriptors, and a lookup
// that forgives the case of file names carried over from DOS media.

#include "host/errno_codes_linux.h"
#include "host/host_file.h"
#include "runtime/posix_io.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ErrnoCode {
    int error;
    std::uint8_t code;
};

// EIO is missing here on purpose: its code depends on the direction.
constexpr auto errnoCodes = std::to_array<ErrnoCode>({
    {ENOENT, codeFileNotFound},
    {ENOTDIR, codePathNotFound},
    {ELOOP, codePathNotFound},
    {ENAMETOOLONG, codePathNotFound},
    {EMFILE, codeTooManyOpenFiles},
    {ENFILE, codeTooManyOpenFiles},
    {EACCES, codeAccessDenied},
    {EPERM, codeAccessDenied},
    {EISDIR, codeAccessDenied},
    {ETXTBSY, codeAccessDenied},
    {ENOSPC, codeDiskWriteError},
    {EDQUOT, codeDiskWriteError},
    {EFBIG, codeDiskWriteError},
    {EROFS, codeWriteProtected},
    {ENOMEDIUM, codeDriveNotReady},
    {ENXIO, codeDriveNotReady},
    {ENODEV, codeDriveNotReady},
});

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
    return retryInterrupted([&] { return ::open(name, flags | O_CLOEXEC, 0666); });
}

int descriptor(HostFile file) {
    return static_cast<int>(file);
}

HostFile fileOf(int fd) {
    return static_cast<HostFile>(fd);
}

// Finds the one entry of the current directory whose name equals `name`
// ignoring case, and copies it to `found` (room for maxNameLength + 1 bytes).
// Gives false when there is none, when there are several (which of them would
// be a guess), or when the directory cannot be read. Reads the directory with
// getdents64 into the caller's scratch space, since opendir allocates.
bool findCaseVariant(const char* name, char* found, std::size_t maxNameLength,
                     std::uint8_t* scratch, std::size_t scratchSize) {
    int dir = openRetrying(".", O_RDONLY | O_DIRECTORY);
    if (dir < 0) {
        return false;
    }
    int matches = 0;
    for (;;) {
        ssize_t got = retryInterrupted([&] { return getdents64(dir, scratch, scratchSize); });
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            dirent64 entry;
            std::memcpy(&entry, scratch + at, offsetof(dirent64, d_name));
            const char* entryName =
                reinterpret_cast<const char*>(scratch + at + offsetof(dirent64, d_name));
            if (sameIgnoringCase(entryName, name) && ++matches == 1) {
                std::size_t length = strnlen(entryName, maxNameLength);
                std::memcpy(found, entryName, length);
                found[length] = '\0';
            }
            at += entry.d_reclen;
        }
    }
    ::close(dir);
    return matches == 1;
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

} // namespace

std::uint8_t ioCodeForErrno(int error, IoDirection direction) {
    if (error == EIO) {
        return direction == IoDirection::reading ? codeReadFault : codeWriteFault;
    }
    for (const ErrnoCode& known : errnoCodes) {
        if (known.error == error) {
            return known.code;
        }
    }
    return codeGeneralFailure;
}

HostOpen hostOpenExisting(const char* name, std::uint8_t* scratch, std::size_t scratchSize) {
    int fd = openAnyCase(name, O_RDONLY, scratch, scratchSize);
    if (fd < 0) {
        return opened(fd, IoDirection::reading);
    }
    // Linux opens a directory for reading without complaint; a quip file that
    // is a directory is refused here, as on systems that will not open one.
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        return {HostFile::none, codeAccessDenied};
    }
    return {fileOf(fd), 0};
}

HostOpen hostCreate(const char* name, std::uint8_t* scratch, std::size_t scratchSize) {
    // An existing bulletin is rewritten under whatever case it has; only when
    // there is none is the name created as the program spells it. It is not
    // truncated here: ext4 flushes a file cut to length 0 and written again as
    // soon as it is closed, which costs a run more than all its other work.
    // The file is cut to what was written instead (hostCut).
    int fd = openAnyCase(name, O_WRONLY, scratch, scratchSize);
    if (fd < 0 && errno == ENOENT) {
        fd = openRetrying(name, O_WRONLY | O_CREAT);
    }
    return opened(fd, IoDirection::writing);
}

HostRead hostRead(HostFile file, std::uint8_t* into, std::size_t size) {
    ssize_t got = retryInterrupted([&] { return ::read(descriptor(file), into, size); });
    if (got < 0) {
        return {0, ioCodeForErrno(errno, IoDirection::reading)};
    }
    return {static_cast<std::size_t>(got), 0};
}

HostWrite hostWrite(HostFile file, const std::uint8_t* bytes, std::size_t size) {
    // A partial write is asked again for the rest: the next call either
    // stores it or tells why not (a full disk gives ENOSPC, hence 101).
    StoreResult result = storeAll(descriptor(file), bytes, size);
    if (result.stored == size) {
        return {size, 0};
    }
    return {result.stored, result.error != 0 ? ioCodeForErrno(result.error, IoDirection::writing)
                                             : codeDiskWriteError};
}

std::uint8_t hostCut(HostFile file, std::uint64_t length) {
    int cut =
        retryInterrupted([&] { return ::ftruncate(descriptor(file), static_cast<off_t>(length)); });
    if (cut == 0 || errno == EINVAL) {
        return 0; // EINVAL: a device or a pipe, which has no length to cut
    }
    return ioCodeForErrno(errno, IoDirection::writing);
}

HostFile hostStandardOutput() {
    return fileOf(STDOUT_FILENO);
}

std::uint8_t hostClose(HostFile file) {
    // Linux releases the descriptor even when close is interrupted, so EINTR
    // is no failure and is not retried. Errors that close reports are those of
    // output stored late, hence the write direction.
    if (::close(descriptor(file)) != 0 && errno != EINTR) {
        return ioCodeForErrno(errno, IoDirection::writing);
    }
    return 0;
}
