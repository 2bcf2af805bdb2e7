// Standard input, file identities and files in memory on Linux: descriptor
// 0, a file's device and inode, and a memfd.

#include "host/source_file.h"

#include "host/errno_codes_linux.h"
#include "runtime/posix_io.h"

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

HostFile hostStandardInput() {
    return static_cast<HostFile>(STDIN_FILENO);
}

bool hostFileIdentity(HostFile file, HostFileIdentity& identity) {
    struct stat status;
    if (retryUnlessInterrupted([&] { return ::fstat(static_cast<int>(file), &status); }) != 0) {
        return false;
    }
    identity = {static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino)};
    return true;
}

bool hostReadsAgain(HostFile file) {
    struct stat status;
    return retryUnlessInterrupted([&] { return ::fstat(static_cast<int>(file), &status); }) == 0 &&
           S_ISREG(status.st_mode);
}

HostOpen hostMemoryFile(std::span<const std::uint8_t> bytes) {
    // A memfd lives in memory alone: no folder holds it, no other account
    // sees it, and nothing is left of it when it is closed.
    int fd = ::memfd_create("quipz", MFD_CLOEXEC);
    if (fd < 0) {
        return {HostFile::none, ioCodeForErrno(errno, IoDirection::writing)};
    }
    auto file = static_cast<HostFile>(fd);
    HostWrite wrote = bytes.empty() ? HostWrite{0, 0} : hostWrite(file, bytes.data(), bytes.size());
    std::uint8_t code = wrote.code;
    if (code == 0 && ::lseek(fd, 0, SEEK_SET) != 0) {
        code = ioCodeForErrno(errno, IoDirection::reading);
    }
    if (code != 0) {
        ::close(fd);
        return {HostFile::none, code};
    }
    return {file, 0};
}
