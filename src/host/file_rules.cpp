#include "host/file_rules.h"

#include "runtime/report_codes.h"

bool trustedOwner(const Ownership& entry) {
    return entry.owner == entry.run || entry.owner == superuser;
}

namespace {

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

Distrust distrustOf(const FoundFile& file) {
    const Ownership& owned = file.ownership;
    if (file.kind == FileKind::device) {
        return trustedOwner(owned) ? Distrust::none : Distrust::nodeOfAnother;
    }
    if (file.links <= 1 || file.kind == FileKind::directory) {
        return Distrust::none;
    }
    if (!trustedOwner(owned)) {
        return Distrust::namesOfAnother;
    }
    if (!owned.folderShared || owned.namesGuarded == NameGuard::guarded) {
        return Distrust::none;
    }
    return owned.namesGuarded == NameGuard::unknown ? Distrust::namesUnknown
                                                    : Distrust::namesUnguarded;
}

std::uint8_t refusalToRead(const FoundFile& file) {
    if (file.kind == FileKind::directory || distrustOf(file) != Distrust::none) {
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
    if (distrustOf(file) != Distrust::none) {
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
