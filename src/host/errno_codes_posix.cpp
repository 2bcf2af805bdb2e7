// The POSIX error numbers that a file call of the run meets, as the codes of
// the error report, and the inverse for messages. Any number not listed here
// or among the system's own is a general failure.

#include "host/errno_codes_posix.h"

#include <array>
#include <cerrno>

namespace {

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
    {ENXIO, codeDriveNotReady},
    {ENODEV, codeDriveNotReady},
    // The other end of a FIFO never came within the bound of a run that no
    // one can end with Ctrl-C.
    {ETIMEDOUT, codeDriveNotReady},
    // Only a call that a Ctrl-C interrupted gives up with EINTR.
    {EINTR, statusInterrupted},
});

// The inverse: for each code the hosts give alike, the error number whose
// message names it. The general failure has none of its own; EIO's message
// is the nearest.
constexpr auto codeErrnos = std::to_array<ErrnoCode>({
    {ENOENT, codeFileNotFound},
    {ENOTDIR, codePathNotFound},
    {EMFILE, codeTooManyOpenFiles},
    {EACCES, codeAccessDenied},
    {ENOSPC, codeDiskWriteError},
    {EROFS, codeWriteProtected},
    {ENXIO, codeDriveNotReady},
    {EIO, codeWriteFault},
    {EIO, codeReadFault},
    {EIO, codeGeneralFailure},
});

} // namespace

std::uint8_t ioCodeForErrno(int error, IoDirection direction) {
    if (error == EIO) {
        return direction == IoDirection::reading ? codeReadFault : codeWriteFault;
    }
    for (std::span<const ErrnoCode> table :
         {std::span<const ErrnoCode>(errnoCodes), ownErrnoCodes()}) {
        for (const ErrnoCode& known : table) {
            if (known.error == error) {
                return known.code;
            }
        }
    }
    return codeGeneralFailure;
}

int errnoForCode(std::uint8_t code) {
    for (const ErrnoCode& known : codeErrnos) {
        if (known.code == code) {
            return known.error;
        }
    }
    return 0;
}
