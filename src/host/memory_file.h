// Bytes that can be read only once (a pipe's, a terminal's) kept to be read
// again: whether a file gives its bytes a second time, and a file made of
// bytes read once.
#pragma once

#include "host/host_file.h"

#include <cstdint>
#include <span>

/// Whether a second open of the file that `file` is open on reads its bytes
/// again: a regular file, not a pipe, FIFO, socket, terminal or other device,
/// whose bytes are gone once read.
bool hostReadsAgain(HostFile file);

/// A file open for reading, at its start, that holds `bytes` and nothing
/// else, and belongs to no folder: so that what reads files can read bytes
/// that were read once from a pipe. hostClose releases it, and it is gone
/// then. On failure, the code of the error report.
HostOpen hostMemoryFile(std::span<const std::uint8_t> bytes);
