// Standard input and file identities on Linux: descriptor 0, and a file's
// device and inode.

#include "host/source_file.h"

#include "runtime/posix_io.h"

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
