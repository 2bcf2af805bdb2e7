// A file's identity on Windows: its volume's serial number and file index.

#include "host/file_identity_windows.h"

bool hostFileIdentity(HostFile file, HostFileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file)),
                                    &information)) {
        return false;
    }
    identity = identityOf(information);
    return true;
}
