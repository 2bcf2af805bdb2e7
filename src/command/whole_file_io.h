// A file that a companion reads whole, found and opened as a run opens it,
// and read in pieces up to a bound, so that no input (/dev/zero, a FIFO fed
// without end, a huge sparse file) makes it read for ever or grow without
// bound; and a file that a companion writes whole, replaced as a run
// replaces the bulletin, its new content gone with the process however it
// ends (command_<platform>.cpp).
#pragma once

#include "host/file_identity.h"
#include "host/host_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

/// The most a companion reads of a file: 1 MiB. A quip file is 100 lines of
/// up to 80 bytes, about 8 KiB; a day's bulletin is about 1 KiB; a screen
/// of 80 by 25 cells, every cell with a colour code of its own, is 10 000
/// bytes, so a display file of a hundred such screens still fits, as does
/// the largest of Debian's fortune files (about 240 KiB), four times over.
inline constexpr std::size_t maxWholeFileSize = 1024 * 1024;

/// The bound as messages name it.
inline constexpr const char* maxWholeFileSizeText = "1 MiB";

struct WholeFile {
    /// The bytes read: the whole file, or maxWholeFileSize + 1 of them at most
    /// when it is larger.
    std::vector<std::uint8_t> bytes;
    /// 0 when the file was read; else the code a run would report for the
    /// failed open or read.
    std::uint8_t code = 0;
    /// The errno value of that failure, 0 where the host left none
    /// (failureWords tells the failure then).
    int error = 0;
    /// The file holds more than maxWholeFileSize bytes; reading stopped there.
    bool tooLarge = false;
    /// Whether the host told the file's identity while it was open, and the
    /// identity, by which the file is known under any other name.
    bool identified = false;
    HostFileIdentity identity{};
};

/// Reads the file `entry` of the current directory, found by the host's
/// lookup and opened as hostOpenExisting opens it.
WholeFile readWholeFile(const std::string& entry);

/// Reads the open file `file` (the standard input) from where it stands, as
/// readWholeFile reads a file it has opened; leaves it open.
WholeFile readWholeInput(HostFile file);

/// The identity of the file `entry` of the current directory stands for,
/// found as readWholeFile finds it but opened only to look (hostOpenToLook:
/// a FIFO is not waited on); none where there is no such file, or where the
/// host cannot tell.
std::optional<HostFileIdentity> identityOfEntry(const std::string& entry);

struct WholeFileWrite {
    /// 0 when the file was replaced; else the code a run would report.
    std::uint8_t code = 0;
    /// The errno value of that failure, 0 where the host left none (a file
    /// it refuses by its permission bits, a directory; any failure on
    /// Windows): failureWords tells the failure then.
    int error = 0;
};

/// Replaces the file `entry` of the current directory with `bytes` by the
/// host's replacement, as a run replaces the bulletin: found as
/// readWholeFile finds it, written beside it and put in its place whole,
/// with its mode; on a failure the old file stays as it was and nothing is
/// left beside it.
WholeFileWrite replaceWholeFile(const std::string& entry, std::span<const std::uint8_t> bytes);

/// Sees that the new content of a file being replaced (replaceWholeFile)
/// goes with the process however it is ended, the old file kept: by any
/// signal that ends a process but a fault of the program (one ignored at
/// the start stays ignored, as under nohup), or on Windows by a console
/// event (Ctrl-C, Ctrl-Break, the window closed). A limit on a file's size
/// fails the write, which says so, rather than ending the process.
void discardUnfinishedAtEnd();
