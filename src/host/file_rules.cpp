#include "host/file_rules.h"

#include "runtime/report_codes.h"

namespace {

// The accounts whose entries a run trusts: its own, the superuser's, and
// those of the folder's owner, who could put anything there anyway. This is
// the kernel's rule for links in sticky folders, for every folder.
bool trustedOwner(const Ownership& entry) {
    return entry.owner == entry.run || entry.owner == superuser || entry.owner == entry.folderOwner;
}

// A folder with the sticky bit (as /tmp) lets only the entry's owner, the
// folder's owner and the superuser rename over an entry.
bool mayRenameOver(const Ownership& entry) {
    return entry.run == superuser || entry.owner == entry.run || !entry.folderSticky ||
           entry.folderOwner == entry.run;
}

constexpr WritePlan refused(std::uint8_t code) {
    return {WriteWay::refuse, code};
}

} // namespace

bool followsLink(const Ownership& link) {
    return trustedOwner(link);
}

bool trustsNames(const FoundFile& file) {
    if (file.links <= 1) {
        return true;
    }
    const Ownership& owned = file.ownership;
    return trustedOwner(owned) && (!owned.folderShared || owned.namesGuarded);
}

std::uint8_t refusalToRead(const FoundFile& file) {
    if (file.kind == FileKind::directory || !trustsNames(file)) {
        return codeAccessDenied;
    }
    return 0;
}

WritePlan planWrite(const WriteFacts& facts) {
    const FoundFile& file = facts.file;
    if (file.kind == FileKind::missing) {
        return facts.folderTakesNewFiles ? WritePlan{WriteWay::replace, 0}
                                         : refused(codeAccessDenied);
    }
    // The quip file is never written, under any name.
    if (file.readByRun || file.kind == FileKind::directory) {
        return refused(codeAccessDenied);
    }
    // Read-only by its permission bits, even to the superuser: the sysop's
    // word.
    if (file.kind == FileKind::regular && !file.writeBits) {
        return refused(codeAccessDenied);
    }
    if (!trustsNames(file)) {
        return refused(codeAccessDenied);
    }
    if (facts.accessRefusal != 0) {
        return refused(facts.accessRefusal);
    }
    // A device or a FIFO has no content to replace, and a file of several
    // names must change under all of them: both are written in place, as is
    // a file the run may write but not replace in its folder.
    if (file.kind != FileKind::regular || file.links > 1 || file.writtenThrough ||
        !mayRenameOver(file.ownership) || !facts.folderTakesNewFiles) {
        return {WriteWay::inPlace, 0};
    }
    return {WriteWay::replace, 0};
}

bool isOwnLeftover(const FoundFile& file) {
    return file.kind == FileKind::regular && file.links == 1 &&
           file.ownership.owner == file.ownership.run;
}
