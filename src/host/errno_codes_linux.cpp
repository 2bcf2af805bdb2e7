// The Linux error numbers that a file call of the run meets, as the codes of
// the error report. Any number not listed is a general failure.

#include "host/errno_codes_linux.h"

#include <array>
#include <cerrno>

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
    // The other end of a FIFO never came within the bound of a run that no
    // one can end with Ctrl-C.
    {ETIMEDOUT, codeDriveNotReady},
    // Only a call that a Ctrl-C interrupted gives up with EINTR.
    {EINTR, statusInterrupted},
});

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
