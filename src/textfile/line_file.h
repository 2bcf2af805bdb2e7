// Text files bound to one fixed name, read line by line and written line by
// line through a buffer of their own.
#pragma once

#include "host/host_file.h"
#include "runtime/byte_string.h"

#include <cstddef>
#include <cstdint>
#include <span>

enum class FileMode : std::uint8_t { closed, reading, writing };

/// Longest file name a LineFile can be bound to: any entry of a directory,
/// since the companion programs read files by the names their users give.
inline constexpr std::size_t maxFileNameLength = 255;

/// Size of each LineFile's buffer. Skipping the rest of a very long line
/// costs one system call per buffer; at 128 KiB, the block size that cat
/// reads with, the skip runs close to the speed of cat itself, where 64 KiB
/// spends a fifth more time in the system calls.
inline constexpr std::size_t lineFileBufferSize = 128 * 1024;

/// How much the first read after opening asks for: 100 lines of up to 160
/// bytes, so that a run reads the quip lines it uses without touching the
/// rest of the buffer.
inline constexpr std::size_t lineFileFirstReadSize = 16 * 1024;
static_assert(lineFileFirstReadSize <= lineFileBufferSize);

/// How much of a file is read at most: 1 GiB, far above any real quip file.
/// What lies beyond counts as after the end, as in a file that ends there,
/// so that a file of endless or planted bytes (a sparse file of terabytes)
/// costs a run a second or two, not hours.
inline constexpr std::uint64_t lineFileReadLimit = std::uint64_t{1} << 30;

/// Code page 437 control bytes that shape a text file.
inline constexpr std::uint8_t carriageReturn = 13;
inline constexpr std::uint8_t lineFeed = 10;
inline constexpr std::uint8_t ctrlZ = 26;

/// Longest line readLine can give: the 80 bytes of a quip line, all that a
/// run takes of each line of the quip file.
inline constexpr std::size_t maxLineLength = 80;
using LineText = ByteString<maxLineLength>;

struct LineFile {
    /// The name as bound, NUL-terminated; binding touches no file.
    char name[maxFileNameLength + 1] = {};
    FileMode mode = FileMode::closed;
    /// The host's handle while open.
    HostFile handle = HostFile::none;
    /// Reading: a Ctrl-Z was met, or the end of the file was reached; nothing
    /// further is read.
    bool textEnded = false;
    /// Reading: the unread bytes are buffer[bufferPos, bufferFill).
    /// Writing: buffer[0, bufferFill) is output not yet stored.
    std::uint32_t bufferPos = 0;
    std::uint32_t bufferFill = 0;
    /// Reading: the offset in the file of buffer[0].
    std::uint64_t bufferStart = 0;
    /// Writing: bytes stored in the file so far.
    std::uint64_t storedBytes = 0;
    /// Reading: the last read gave all it was asked for, so the input may go
    /// on without end.
    bool lastReadFull = false;
    std::uint8_t buffer[lineFileBufferSize];
};

/// Binds `file` to `name` (at most maxFileNameLength bytes) and leaves it
/// closed. No file is touched.
void bindName(LineFile& file, const char* name);

/// Closes `file` if open, then opens the bound file for reading only, at its
/// first byte. On failure the error code is left pending and `file` stays
/// closed. Does nothing while a code is pending.
void openForReading(LineFile& file);

/// Closes `file` if open, then reads `handle`, a file the caller has opened
/// for reading (such as a host's file in memory), from where it stands, as
/// openForReading reads the bound file; the close releases the handle.
void readFromHandle(LineFile& file, HostFile handle);

/// Reads the next line of a file open for reading: takes bytes up to
/// `maxLength` (at most maxLineLength), a carriage return, a Ctrl-Z or the end of
/// the file, whichever comes first; then skips past the next carriage return
/// and a line feed directly after it, stopping in front of a Ctrl-Z and at the
/// end of the file. A line feed on its own is an ordinary byte. At the end of
/// the text the line is empty, however often it is read. A read error leaves
/// its code pending; while a code is pending nothing is read and the line is
/// empty. A Ctrl-C noted while the reads go on through input that fills every
/// read leaves statusInterrupted pending.
LineText readLine(LineFile& file, std::uint8_t maxLength);

/// The offset in the file of the next byte a read would look at: where the
/// next line starts, or where the text ended (at its Ctrl-Z, or at the end of
/// the file). 0 for a file that is not open for reading.
std::uint64_t readOffset(const LineFile& file);

/// Closes `file` if open, then starts writing the bound file anew (see
/// hostCreate): an existing one keeps its old content until the close puts
/// the new one in its place whole; a failed write or a run that ends before
/// the close leaves the old content as it was. On failure the error code is
/// left pending and `file` stays closed. Does nothing while a code is
/// pending.
void createForWriting(LineFile& file);

/// Appends `bytes` unchanged to a file open for writing. Output is stored
/// when the buffer fills and at close; a write that stores fewer bytes than
/// asked leaves code 101 pending. Does nothing while a code is pending.
void writeText(LineFile& file, std::span<const std::uint8_t> bytes);

/// Appends a carriage return and a line feed.
void endLine(LineFile& file);

/// For a file open for writing, first stores all output not yet stored; then
/// puts the new content in place and closes the file, or, when a code is
/// pending, gives the new content up. A file open for reading is simply closed, a closed one
/// left alone. A failure leaves its code pending; the file counts as closed
/// either way.
void close(LineFile& file);
