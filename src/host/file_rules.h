// The host's rules for the files of a run, apart from the system calls that
// find the facts and carry out what is decided: whether a file found under
// a name may be read, how a file is written (replaced through a new file
// beside it, written in place, or refused), which symbolic links are
// followed, and which new files left behind the sweep may remove.
//
// A display folder may be shared with other accounts, and any of them may
// rename its folders and put its own in their place, so the rules trust no
// account but the run's own user and the superuser: a link by the account
// that made it, a file of several names, a FIFO or a device by the account
// that owns it. The folder's owner earns no trust: the folder may be the
// very one another account just put there.
#pragma once

#include <cstdint>

/// The account that may do anything (root on POSIX systems).
inline constexpr std::uint32_t superuser = 0;

enum class NameGuard : std::uint8_t {
    guarded,   ///< the system guards the names of files
    unguarded, ///< it does not: any account may name any file it can see
    unknown,   ///< the setting cannot be read, so it is taken as unguarded
};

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
    /// Whether the system lets no account give a file another name unless
    /// it owns the file or may read and write it (Linux:
    /// fs.protected_hardlinks). Looked at only for a file of several names
    /// in a shared folder.
    NameGuard namesGuarded = NameGuard::guarded;
};

enum class FileKind : std::uint8_t {
    missing,   ///< no entry of that name
    regular,   ///< a file with a content of its own
    directory, ///< a folder
    device,    ///< a device, a FIFO or a socket: nothing there to replace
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

/// Whether an entry owned as `entry` says is one the run trusts: the run's
/// own user's or the superuser's.
bool trustedOwner(const Ownership& entry);

/// Whether a symbolic link, owned as `link` says, is followed: only one
/// made by the run's own user or the superuser (trustedOwner). Any other
/// account's link is refused, the folder owner's too.
bool followsLink(const Ownership& link);

/// Why the rules do not trust what was found under a name, for the words
/// that go with the code of its refusal.
enum class Distrust : std::uint8_t {
    none,
    linkOfAnother,  ///< a symbolic link that another account made
    namesOfAnother, ///< a file of several names that another account owns
    namesUnguarded, ///< several names, in a shared folder, where the system guards no names
    namesUnknown,   ///< the same where the system's setting cannot be read
    nodeOfAnother,  ///< a FIFO, socket or device that another account made
};

/// What, if anything, the rules distrust in `file` itself: a file of one
/// name is trusted whoever owns it; a file of several names only when a
/// trusted account owns it and, in a shared folder, only where the system
/// guards names (otherwise another account may have given a private file a
/// name there); a FIFO, socket or device only when a trusted account owns
/// it, since one made by another account may hold the run for good.
Distrust distrustOf(const FoundFile& file);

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
