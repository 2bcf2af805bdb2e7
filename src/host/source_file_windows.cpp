// Standard input and file identities on Windows: the standard input's
// handle, and a file's volume serial number and file index.

#include "host/source_file.h"

#include <windows.h>

HostFile hostStandardInput() {
    return static_cast<HostFile>(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE)));
}

bool hostFileIdentity(HostFile file, HostFileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file)),
                                    &information)) {
        return false;
    }
    identity = {information.dwVolumeSerialNumber,
                static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 |
                    information.nFileIndexLow};
    return true;
}
