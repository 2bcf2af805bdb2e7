// A file's identity as the Windows host reads it from a handle's
// information.
#pragma once

#include "host/file_identity.h"

#include <windows.h>

/// The identity of the file `info` describes: its volume's serial number and
/// its 64-bit index there.
inline HostFileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}
