// What a program that reads several files, standard input among them, needs
// of the host besides host_file.h: the standard input as a file to read,
// whether two open files are one and the same, however they were named,
// whether a file gives its bytes a second time, and a file made of bytes
// read once.
#pragma once

#include "host/host_file.h"

#include <cstdint>
#include <span>

/// The process's standard input, to read with hostRead.
HostFile hostStandardInput();

/// Whether a second open of the file that `file` is open on reads its bytes
/// again: a regular file, not a pipe, FIFO, socket, terminal or other device,
/// whose bytes are gone once read.
bool hostReadsAgain(HostFile file);

/// A file open for reading, at its start, that holds `bytes` and nothing
/// else, and belongs to no folder: so that what reads files can read bytes
/// that were read once from a pipe. hostClose releases it, and it is gone
/// then. On failure, the code of the error report.
HostOpen hostMemoryFile(std::span<const std::uint8_t> bytes);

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
