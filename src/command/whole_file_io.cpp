/*
 * Reads a file or an already open input into memory up to a bound, tells a file's identity, and
 * replaces a file's content through the host layer. Both readers run through readPieces(), which
 * fills the caller's WholeFile in place, and failures come back as the host's code with errno
 * beside it. The opens and reads here share the static buffer `piece`, so these calls must not
 * overlap in different threads.
 */
#include "command/whole_file_io.h"

#include "host/file_identity.h"
#include "host/host_file.h"
#include "textfile/line_file.h"

#include <algorithm>
#include <cerrno>

namespace {

// Static storage: the pieces are read by the buffer size a run reads with.
std::uint8_t piece[lineFileBufferSize];

// Stops at the end of input, at a failure, or one byte past the bound; bytes read before a failure
// stay in `file.bytes`. With exactly 1048576 bytes held, `room` is 1: a read of 0 then means the
// file just fits, a read of 1 sets `tooLarge`.
void readPieces(HostFile opened, WholeFile& file) {
    file.identified = hostFileIdentity(opened, file.identity);
    while (!file.tooLarge) {
        // One byte past the bound tells a file that is larger from one that
        // fills it.
        std::size_t room = maxWholeFileSize + 1 - file.bytes.size();
        // Cleared before each read, so that a failure for which the host sets no errno reports 0
        // and not a stale value.
        errno = 0;
        HostRead got = hostRead(opened, piece, std::min(room, sizeof piece));
        if (got.code != 0) {
            file.code = got.code;
            file.error = errno;
            break;
        }
        if (got.count == 0) {
            break;
        }
        file.bytes.insert(file.bytes.end(), piece, piece + got.count);
        file.tooLarge = file.bytes.size() > maxWholeFileSize;
    }
}

} // namespace

WholeFile readWholeFile(const std::string& entry) {
    WholeFile file;
    errno = 0;
    HostOpen opened = hostOpenExisting(entry.c_str(), piece, sizeof piece);
    if (opened.code != 0) {
        file.code = opened.code;
        file.error = errno;
        return file;
    }
    readPieces(opened.file, file);
    hostClose(opened.file);
    return file;
}

WholeFile readWholeInput(HostFile file) {
    WholeFile input;
    readPieces(file, input);
    return input;
}

std::optional<HostFileIdentity> identityOfEntry(const std::string& entry) {
    HostOpen opened = hostOpenToLook(entry.c_str(), piece, sizeof piece);
    if (opened.code != 0) {
        return std::nullopt;
    }
    HostFileIdentity identity;
    bool identified = hostFileIdentity(opened.file, identity);
    hostClose(opened.file);
    return identified ? std::optional(identity) : std::nullopt;
}

WholeFileWrite replaceWholeFile(const std::string& entry, std::span<const std::uint8_t> bytes) {
    static std::uint8_t scratch[lineFileBufferSize];
    // An output new in a group's setgid folder is the group's to replace.
    hostGroupSharesNewFiles();
    errno = 0;
    HostOpen created = hostCreate(entry.c_str(), scratch, sizeof scratch);
    if (created.code != 0) {
        return {created.code, errno};
    }
    errno = 0;
    HostWrite wrote = hostWrite(created.file, bytes.data(), bytes.size());
    if (wrote.code != 0) {
        // errno is copied before hostAbandon(), whose own work could change it.
        WholeFileWrite failed{wrote.code, errno};
        hostAbandon(created.file);
        return failed;
    }
    errno = 0;
    // No hostAbandon() follows a failed finish, so leaving nothing beside the old file is then up
    // to hostFinish().
    std::uint8_t finished = hostFinish(created.file);
    if (finished != 0) {
        return {finished, errno};
    }
    return {};
}
