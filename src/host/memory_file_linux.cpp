// A file in memory on Linux: a memfd.

#include "host/memory_file.h"

#include "host/errno_codes_posix.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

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
