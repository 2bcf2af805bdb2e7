// Which file an open file is: the one form every host and every program
// tells files apart by, whatever names, links or handles reach them.
#pragma once

#include "host/host_file.h"

#include <cstdint>

/// What tells a file from every other one on the machine while it is open:
/// on POSIX systems its device and inode, on Windows its volume and file
/// index. Two names, links or handles of one file give the same.
struct HostFileIdentity {
    std::uint64_t volume;
    std::uint64_t file;

    bool operator==(const HostFileIdentity&) const = default;
};

/// The identity of the open file `file`; false when the host cannot tell it.
bool hostFileIdentity(HostFile file, HostFileIdentity& identity);
