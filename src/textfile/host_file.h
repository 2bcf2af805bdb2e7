// The host's file services, as LineFile needs them. Each call either succeeds
// or gives one of the error report's codes; interrupted calls are retried by
// the host layer and never reach the caller.
#pragma once

#include <cstddef>
#include <cstdint>

struct HostOpen {
    int handle;        ///< valid when code is 0
    std::uint8_t code; ///< 0, or the failure's code
};

struct HostRead {
    std::size_t count; ///< bytes read; 0 at the end of the file
    std::uint8_t code; ///< 0, or the failure's code
};

/// Opens the existing file `name` of the current directory for reading only.
/// Where the exact name is missing, a single entry that matches it ignoring
/// case is used instead. `scratch` is room for reading the directory.
HostOpen hostOpenExisting(const char* name, std::uint8_t* scratch, std::size_t scratchSize);

/// Opens `name` of the current directory for writing at its start, creating
/// it if it does not exist (an existing one is found as hostOpenExisting finds
/// it). An existing file keeps its length until hostCut.
HostOpen hostCreate(const char* name, std::uint8_t* scratch, std::size_t scratchSize);

/// Reads up to `size` bytes.
HostRead hostRead(int handle, std::uint8_t* into, std::size_t size);

struct HostWrite {
    std::size_t stored; ///< bytes stored, all of them when code is 0
    std::uint8_t code;  ///< 0, or the failure's code; 101 when fewer were stored
};

/// Stores `size` bytes.
HostWrite hostWrite(int handle, const std::uint8_t* bytes, std::size_t size);

/// Cuts a file open for writing to `length` bytes. A handle that is no
/// regular file, such as a device, has no length to cut and gives 0.
std::uint8_t hostCut(int handle, std::uint64_t length);

/// Releases the handle.
std::uint8_t hostClose(int handle);
