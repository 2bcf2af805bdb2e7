// A file's identity on a POSIX system: its device and inode.

#include "host/file_identity_posix.h"

#include "runtime/posix_io.h"

bool hostFileIdentity(HostFile file, HostFileIdentity& identity) {
    struct stat status;
    if (retryUnlessInterrupted([&] { return ::fstat(static_cast<int>(file), &status); }) != 0) {
        return false;
    }
    identity = identityOf(status);
    return true;
}
