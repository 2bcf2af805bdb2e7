// The host's file services, as LineFile needs them. Each call either succeeds
// or gives one of the error report's codes (runtime/report_codes.h);
// interrupted calls are retried by the host layer and never reach the caller.
// The host layer implements these in host_file_<platform>.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

/// An open file as the host knows it. Its value means nothing outside the
/// host layer: a descriptor on POSIX systems, a handle elsewhere.
enum class HostFile : std::intptr_t { none = -1 };

struct HostOpen {
    HostFile file;     ///< valid when code is 0
    std::uint8_t code; ///< 0, or the failure's code
};

struct HostRead {
    std::size_t count; ///< bytes read; 0 at the end of the file
    std::uint8_t code; ///< 0, or the failure's code
};

struct HostWrite {
    std::size_t stored; ///< bytes stored, all of them when code is 0
    std::uint8_t code;  ///< 0, or the failure's code; 101 when fewer were stored
};

/// Opens the existing file `name` of the current directory for reading only.
/// Where the exact name is missing, a single entry that matches it ignoring
/// case is used instead. `scratch` is room for reading the directory. A
/// directory is refused with code 5.
HostOpen hostOpenExisting(const char* name, std::uint8_t* scratch, std::size_t scratchSize);

/// Opens `name` of the current directory for writing at its start, creating
/// it if it does not exist (an existing one is found as hostOpenExisting finds
/// it). An existing file keeps its length until hostCut.
HostOpen hostCreate(const char* name, std::uint8_t* scratch, std::size_t scratchSize);

/// Reads up to `size` bytes.
HostRead hostRead(HostFile file, std::uint8_t* into, std::size_t size);

/// Stores `size` bytes, asking again after a partial write; a write that
/// stores nothing gives 101.
HostWrite hostWrite(HostFile file, const std::uint8_t* bytes, std::size_t size);

/// Cuts a file open for writing to `length` bytes. A handle that is no
/// regular file, such as a device, has no length to cut and gives 0.
std::uint8_t hostCut(HostFile file, std::uint64_t length);

/// The process's standard output, for the text that a run is asked for.
HostFile hostStandardOutput();

/// Releases the handle. Its code is that of output the host stored late.
std::uint8_t hostClose(HostFile file);
