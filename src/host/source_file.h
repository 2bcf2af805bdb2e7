// What a program that reads several files, standard input among them, needs
// of the host besides host_file.h: the standard input as a file to read, and
// whether two open files are one and the same, however they were named.
#pragma once

#include "host/host_file.h"

#include <cstdint>

/// The process's standard input, to read with hostRead.
HostFile hostStandardInput();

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
