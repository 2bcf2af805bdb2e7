// The walk of path_walk_linux.h: a link's text put in front of what is left
// to walk, folder after folder, each opened as itself (O_PATH, O_NOFOLLOW),
// so that the host, not the kernel, decides which links are followed.

#include "host/path_walk.h"

#include "host/file_identity_posix.h"

#include <cstring>
#include <linux/magic.h>
#include <sys/vfs.h>

namespace {

// Whether `folder` is of /proc, whose links no account but the process's
// own user and root can make.
bool inProc(int folder) {
    struct statfs system {};
    int looked = folder == AT_FDCWD ? ::statfs(".", &system) : ::fstatfs(folder, &system);
    return looked == 0 && system.f_type == PROC_SUPER_MAGIC;
}

int current = AT_FDCWD;

void moveTo(Place& place, int folder) {
    closeFolder(place.folder);
    place.folder = folder;
}

} // namespace

RefusalNote refusalNote;

void noteRefusal(Distrust why, const struct stat& status, const char* entry) {
    refusalNote = {};
    refusalNote.why = why;
    refusalNote.owner = status.st_uid;
    refusalNote.run = ::geteuid();
    refusalNote.links = static_cast<std::uint32_t>(status.st_nlink);
    refusalNote.kind = S_ISFIFO(status.st_mode)                             ? 'p'
                       : S_ISSOCK(status.st_mode)                           ? 's'
                       : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? 'd'
                                                                            : 0;
    std::size_t length = strnlen(entry, NAME_MAX);
    std::memcpy(refusalNote.entry, entry, length);
    refusalNote.entry[length] = '\0';
}

int currentFolder() {
    return current;
}

void setCurrentFolder(int folder, int keep) {
    if (folder == current) {
        return;
    }
    int before = current;
    current = folder;
    if (before != AT_FDCWD && before != keep) {
        ::close(before);
    }
}

int setName(Place& place, const char* name, std::size_t length) {
    if (length > NAME_MAX) {
        return ENAMETOOLONG;
    }
    std::memcpy(place.name, name, length);
    place.name[length] = '\0';
    return 0;
}

int setName(Place& place, const char* name) {
    return setName(place, name, std::strlen(name));
}

int statFolder(int folder, struct stat& status) {
    return errorOf(statAtRetrying(folder, ".", status, 0));
}

Ownership ownershipOf(const struct stat& entry, const struct stat& folder) {
    Ownership ownership;
    ownership.run = ::geteuid();
    ownership.owner = entry.st_uid;
    ownership.folderOwner = folder.st_uid;
    ownership.folderSticky = (folder.st_mode & S_ISVTX) != 0;
    ownership.folderShared = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return ownership;
}

namespace {

// How far a walk through links may go, as the kernel's own limit.
constexpr int maxLinks = 40;

// A path being walked from a folder: its text, and how far the walk is.
struct Walk {
    char path[PATH_MAX];
    std::size_t at = 0;
    int links = 0;
};

// The root folder, reached from the current directory by ".." until ".." is
// the folder itself, rather than by its name: an emulator that maps
// absolute names into a folder of its own (qemu's -L, which the ARM builds'
// tests run under) maps "/" there too. Gives the descriptor, or -1 with
// errno set.
int openRoot() {
    int folder = openAtRetrying(AT_FDCWD, ".", O_PATH | O_DIRECTORY);
    struct stat here;
    if (folder < 0 || statRetrying(folder, here) != 0) {
        return folder < 0 ? -1 : giveUp(folder, errno);
    }
    for (;;) {
        int parent = openAtRetrying(folder, "..", O_PATH | O_DIRECTORY);
        struct stat above;
        if (parent < 0 || statRetrying(parent, above) != 0) {
            int error = errno;
            if (parent >= 0) {
                ::close(parent);
            }
            return giveUp(folder, error);
        }
        if (sameFile(above, here)) {
            ::close(parent);
            return folder;
        }
        ::close(folder);
        folder = parent;
        here = above;
    }
}

// Puts the text of the link `name` open as `link` in front of what is left
// of the walk, if the run trusts the link (file_rules.h); an absolute text
// starts again from the root. Gives 0 or an errno: EACCES for a link not
// trusted, or one that is no longer a link.
int spliceLink(Place& place, Walk& walk, int link, const char* name) {
    struct stat linkStatus;
    struct stat folderStatus;
    if (statRetrying(link, linkStatus) != 0) {
        return errno;
    }
    if (++walk.links > maxLinks) {
        return ELOOP;
    }
    if (!S_ISLNK(linkStatus.st_mode)) {
        return EACCES; // changed since it was looked at
    }
    if (int error = statFolder(place.folder, folderStatus); error != 0) {
        return error;
    }
    if (!followsLink(ownershipOf(linkStatus, folderStatus))) {
        noteRefusal(Distrust::linkOfAnother, linkStatus, name);
        return EACCES;
    }
    char text[PATH_MAX];
    ssize_t length =
        retryUnlessInterrupted([&] { return ::readlinkat(link, "", text, sizeof text); });
    if (length < 0) {
        return errno;
    }
    const char* rest = walk.path + walk.at;
    std::size_t restLength = std::strlen(rest);
    auto textLength = static_cast<std::size_t>(length);
    if (textLength + 1 + restLength + 1 > sizeof text) {
        return ENAMETOOLONG;
    }
    if (restLength != 0) {
        text[textLength++] = '/';
        std::memcpy(text + textLength, rest, restLength);
        textLength += restLength;
    }
    text[textLength] = '\0';
    std::memcpy(walk.path, text, textLength + 1);
    walk.at = 0;
    if (text[0] == '/') {
        int root = openRoot();
        if (root < 0) {
            return errno;
        }
        moveTo(place, root);
    }
    return 0;
}

// The next part of what is left of a walk, past the slashes before it.
struct Part {
    const char* text;
    std::size_t length;
    bool folder; ///< a slash follows it: it must be a folder
};

Part nextPart(Walk& walk) {
    while (walk.path[walk.at] == '/') {
        ++walk.at;
    }
    Part part{walk.path + walk.at, 0, false};
    while (part.text[part.length] != '\0' && part.text[part.length] != '/') {
        ++part.length;
    }
    walk.at += part.length;
    part.folder = walk.path[walk.at] == '/';
    return part;
}

bool isDot(const Part& part) {
    return part.length == 1 && part.text[0] == '.';
}

bool isDotDot(const Part& part) {
    return part.length == 2 && part.text[0] == '.' && part.text[1] == '.';
}

int enterParent(Place& place) {
    int parent = openAtRetrying(place.folder, "..", O_PATH | O_DIRECTORY);
    if (parent < 0) {
        return errno;
    }
    moveTo(place, parent);
    return 0;
}

// Takes one folder of the walk, `part`, in place.folder: a folder is
// entered, a link's text walked in its place.
int enterFolder(Place& place, Walk& walk, const Part& part) {
    Place inner;
    if (int error = setName(inner, part.text, part.length); error != 0) {
        return error;
    }
    int fd = openAtRetrying(place.folder, inner.name, O_PATH | O_NOFOLLOW);
    if (fd < 0) {
        return errno;
    }
    struct stat status;
    int error = statRetrying(fd, status) != 0 ? errno : 0;
    if (error == 0 && S_ISDIR(status.st_mode)) {
        moveTo(place, fd);
        return 0;
    }
    if (error == 0) {
        error = S_ISLNK(status.st_mode) ? spliceLink(place, walk, fd, inner.name) : ENOTDIR;
    }
    ::close(fd);
    return error;
}

enum class LastPart : std::uint8_t {
    ends,   ///< the walk ends at it (or where it would be made)
    leadsOn ///< a link, whose text the walk goes on with
};

// Looks at the last part of the walk, named in `place`: a link's text is
// walked in its place, anything else ends the walk, its status in `status`
// (st_mode 0 where there is no such entry: a dangling link's target is
// made). A link of /proc ends it too, with the status of what the kernel
// finds through it. Gives 0 or an errno in `error`.
LastPart takeLast(Place& place, Walk& walk, struct stat& status, int& error) {
    error = 0;
    if (statAtRetrying(place.folder, place.name, status, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno == ENOENT ? 0 : errno;
        status.st_mode = 0;
        return LastPart::ends;
    }
    if (!S_ISLNK(status.st_mode)) {
        return LastPart::ends;
    }
    if (inProc(place.folder)) {
        place.procLink = true;
        if (statAtRetrying(place.folder, place.name, status, 0) != 0) {
            error = errno;
        }
        return LastPart::ends;
    }
    int link = openAtRetrying(place.folder, place.name, O_PATH | O_NOFOLLOW);
    if (link < 0) {
        error = errno;
        return LastPart::ends;
    }
    error = spliceLink(place, walk, link, place.name);
    ::close(link);
    return error == 0 ? LastPart::leadsOn : LastPart::ends;
}

} // namespace

namespace {

// Walks what is left of `walk` from place.folder, as followLinks and
// followPath say.
int walkOn(Place& place, Walk& walk, struct stat& status) {
    for (;;) {
        Part part = nextPart(walk);
        int error = 0;
        if (isDotDot(part)) {
            error = enterParent(place);
        } else if (part.folder) {
            error = isDot(part) ? 0 : enterFolder(place, walk, part);
        } else {
            bool folderItself = part.length == 0 || isDot(part);
            error = folderItself ? setName(place, ".") : setName(place, part.text, part.length);
            if (error == 0 && takeLast(place, walk, status, error) == LastPart::ends) {
                return error;
            }
        }
        if (error != 0) {
            return error;
        }
    }
}

} // namespace

int followLinks(Place& place, struct stat& status) {
    Walk walk;
    std::memcpy(walk.path, place.name, std::strlen(place.name) + 1);
    return walkOn(place, walk, status);
}

int followPath(Place& place, const char* path, struct stat& status) {
    Walk walk;
    std::size_t length = std::strlen(path);
    if (length + 1 > sizeof walk.path) {
        return ENAMETOOLONG;
    }
    std::memcpy(walk.path, path, length + 1);
    if (path[0] == '/') {
        int root = openRoot();
        if (root < 0) {
            return errno;
        }
        moveTo(place, root);
    }
    return walkOn(place, walk, status);
}
