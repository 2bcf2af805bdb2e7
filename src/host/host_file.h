// The host's file services, as LineFile needs them. Each call either succeeds
// or gives one of the error report's codes (runtime/report_codes.h).
// Interrupted calls are retried by the host layer, except one that a Ctrl-C
// interrupted: it gives statusInterrupted, which ends the run with no report.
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

// The names below are taken in the host's current folder: the process's
// current directory until hostEnterFolder enters another. On POSIX systems
// the host holds that folder open and the process's own current directory
// never changes, so that no path is ever walked by the kernel, which would
// follow any account's links. The Windows host changes the current
// directory itself, which no other program may rename meanwhile.

/// Makes the folder `path` names the current folder of every call here:
/// walked from the current folder (from the root when absolute) one folder
/// at a time, a link followed only where file_rules.h trusts it. Gives 0,
/// or the failure's code with errno set; the current folder stays then.
std::uint8_t hostEnterFolder(const char* path);

/// Makes the folder the process started in the current folder again. Gives
/// 0, or the failure's code with errno set.
std::uint8_t hostReturnToStartFolder();

/// Whether the current folder is the folder the process started in.
bool hostInStartFolder();

/// Whether `name` of the current folder is a folder, past the links the
/// rules trust (the lookup of hostFindName).
bool hostIsFolder(const char* name, std::uint8_t* scratch, std::size_t scratchSize);

/// Calls `visit` with every entry of the current folder whose name matches
/// `name` ignoring case. `scratch` is room for reading the folder. Gives 0,
/// or the failure's code with errno set.
std::uint8_t hostForEachCaseVariant(const char* name,
                                    void (*visit)(const char* entry, void* context), void* context,
                                    std::uint8_t* scratch, std::size_t scratchSize);

/// What the lookup of a file name in the current folder finds.
enum class HostLookup : std::uint8_t {
    exact,       ///< an entry of that very name (or one the folder will not show: the open tells)
    caseVariant, ///< no such entry, but exactly one that matches it ignoring case
    missing,     ///< neither
    ambiguous,   ///< no such entry, and several that match it ignoring case
};

/// Finds the entry of the current folder that the calls below use for
/// `name`, and copies its name to `found` (room for `foundSize` bytes, cut
/// to fit): `name` itself when it is there or missing, the one case variant
/// otherwise. Where the host finds names regardless of case by itself, the
/// name is taken as it is. `scratch` is room for reading the directory.
HostLookup hostFindName(const char* name, char* found, std::size_t foundSize, std::uint8_t* scratch,
                        std::size_t scratchSize);

/// Opens the existing file `name` of the current folder for reading only.
/// Where the exact name is missing, a single entry that matches it ignoring
/// case is used instead (the lookup of hostFindName). `scratch` is room for
/// reading the directory. A directory is refused with code 5, as is a link
/// or a file of several names that the rules of file_rules.h do not trust.
/// A FIFO's open waits for a writer, unless a Ctrl-C came before it.
HostOpen hostOpenExisting(const char* name, std::uint8_t* scratch, std::size_t scratchSize);

/// Opens the existing file `name` as hostOpenExisting finds and trusts it,
/// to tell what it is (which file) rather than to read it: a FIFO is not
/// waited on, so that a program may look at the very FIFO it is about to
/// write, and the file is not taken for one the run reads. hostClose
/// releases it.
HostOpen hostOpenToLook(const char* name, std::uint8_t* scratch, std::size_t scratchSize);

// Where the host can, the bytes go to a new file beside the old one, which
// hostFinish puts in its place at once, so that the old file is whole until
// then and the new one afterwards; where it cannot (a device, a file of
// several names, a folder the run may not create in), the file is cut to
// length 0 here and written in place. The new file is private (0600) until
// it has the old file's owner, group and mode, or for a new name the
// umask's (see hostGroupSharesNewFiles). One file is written at a time.
// Code 5 refuses a file open for reading (through any link), one whose
// permissions forbid writing, a link or a file of several names that
// file_rules.h does not trust, a FIFO, a socket or a device.
/// Opens `name` (found as hostOpenExisting finds it) to write its new content.
HostOpen hostCreate(const char* name, std::uint8_t* scratch, std::size_t scratchSize);

/// From now on, a new file that hostCreate makes with no old file to take
/// its mode from, in a setgid folder that its group may write, is made
/// readable and writable by that group, as a shared repository's files are,
/// so that the group's other accounts can replace it next time. For the
/// companions' outputs; a run's new bulletin keeps the umask's mode.
void hostGroupSharesNewFiles();

/// Reads up to `size` bytes.
HostRead hostRead(HostFile file, std::uint8_t* into, std::size_t size);

/// Stores `size` bytes, asking again after a partial write; a write that
/// stores nothing gives 101.
HostWrite hostWrite(HostFile file, const std::uint8_t* bytes, std::size_t size);

/// Ends writing a file opened by hostCreate whose every byte was stored: the
/// new content is forced out to the disk, then takes the old one's place,
/// and the handle is released. On a failure the old content stays; once the
/// new one is in place, nothing fails. Where a host cannot put the new file
/// in the old one's place at that moment (Windows, while another program has
/// the old file open), it writes the content over the old one in place
/// instead, and a failure there leaves what was written.
std::uint8_t hostFinish(HostFile file);

/// The process's standard input, to read with hostRead.
HostFile hostStandardInput();

/// The process's standard output, for the text that a run is asked for.
HostFile hostStandardOutput();

/// Gives up a file opened by hostCreate: the new content is thrown away and
/// the handle released. What was written in place stays.
void hostAbandon(HostFile file);

/// Throws away the new content of a file being written, if there is one, so
/// that a run that ends without finishing it leaves the old one alone. Safe
/// to call from a signal handler or the console's event thread, and more
/// than once.
void hostDiscardUnfinished();

/// Releases a handle opened by hostOpenExisting.
std::uint8_t hostClose(HostFile file);

/// Why the last open, create or folder entered here was refused with code 5
/// for want of trust, or a wait on a FIFO was given up: the entry (its name
/// quoted, every byte but printable ASCII as \xNN), its owner, and what to
/// do, in words for the operator. "" when there is nothing to tell. Valid
/// until the next call.
const char* hostRefusalWords();
