// The host's rules for the files of a run, apart from the system calls that
// find the facts and carry out what is decided: whether a file found under
// a name may be read, how a file is written (replaced through a new file
// beside it, written in place, or refused), which symbolic links are
// followed, and which new files left behind the sweep may remove.
//
// A display folder may be shared with other accounts, so what the rules
// trust they trust as careful Unix programs do: a link by the account that
// made it, a file of several names by the account that owns it.
#pragma once

#include <cstdint>

/// The account that may do anything (root on POSIX systems).
inline constexpr std::uint32_t superuser = 0;

/// Who owns an entry (a file, or a symbolic link) and the folder that holds
/// it, beside the run's own user. A host that knows no owners leaves the
/// defaults, which describe every entry as the run's own.
struct Ownership {
    std::uint32_t run = superuser;         ///< the run's own (effective) user
    std::uint32_t owner = superuser;       ///< the entry's owner
    std::uint32_t folderOwner = superuser; ///< the owner of the folder that holds it
    /// Only an entry's owner, the folder's owner and the superuser may
    /// rename or remove entries of the folder (the sticky bit).
    bool folderSticky = false;
    /// Accounts besides the folder's owner may add names to it.
    bool folderShared = false;
    /// The system lets no account give a file another name unless it owns
    /// the file or may read and write it (Linux: fs.protected_hardlinks).
    /// Looked at only for a file of several names in a shared folder.
    bool namesGuarded = true;
};

enum class FileKind : std::uint8_t {
    missing,   ///< no entry of that name
    regular,   ///< a file with a content of its own
    directory, ///< a folder
    device,    ///< a device or a FIFO: nothing there to replace
};

/// What a host found under a name, past the links it follows.
struct FoundFile {
    FileKind kind = FileKind::missing;
    std::uint32_t links = 1; ///< its names (hard links)
    /// Its permission bits let someone write it (where a host has an
    /// attribute instead, the attribute is not "read-only").
    bool writeBits = true;
    /// The run has it open for reading, under this name or another: it is
    /// the quip file.
    bool readByRun = false;
    /// A symbolic link that the host writes through rather than follows.
    bool writtenThrough = false;
    Ownership ownership;
};

/// Whether a symbolic link, owned as `link` says, is followed: only one
/// made by the run's own user, the superuser or the owner of the folder
/// that holds it. Any other account's link is refused.
bool followsLink(const Ownership& link);

/// Whether the names of `file` can be trusted: always for a file of one
/// name, whoever owns it; a file of several names only when its owner is
/// the run's own user, the superuser or the folder's owner, and, in a
/// shared folder, only where the system guards names (otherwise another
/// account may have given a private file a name there).
bool trustsNames(const FoundFile& file);

/// 0 when `file` may be read; otherwise the report's code for refusing it.
std::uint8_t refusalToRead(const FoundFile& file);

enum class WriteWay : std::uint8_t {
    replace, ///< through a new file beside it, moved over it when complete
    inPlace, ///< the file itself, cut to length 0 first
    refuse,  ///< not at all
};

/// Everything writing a file is decided on.
struct WriteFacts {
    FoundFile file;
    /// 0 when the run may write the file, as the system's access check
    /// says; otherwise the code of its refusal.
    std::uint8_t accessRefusal = 0;
    /// False once the folder refused a new file beside it for lack of
    /// access: a file the run may write is then written in place.
    bool folderTakesNewFiles = true;
};

struct WritePlan {
    WriteWay way;
    std::uint8_t code; ///< why it is refused; 0 otherwise
};

/// How a file found as `facts` says is written.
WritePlan planWrite(const WriteFacts& facts);

/// Whether the sweep may remove `file`, found under the name of a new
/// file: only a regular file of one name that the run's own user owns.
/// (That no living run holds it, the host tells by its lock.)
bool isOwnLeftover(const FoundFile& file);
