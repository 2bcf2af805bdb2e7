/*
 * Runs the file rules over tables of made-up facts, without touching a file system. Small builders
 * fill an Ownership, put it into a FoundFile and, for writing, into WriteFacts; the tests hand
 * these to planWrite, refusalToRead, distrustOf, followsLink and isOwnLeftover. The builders start
 * from the run's own file in its own folder, so a row shows just the facts that differ from that.
 * planWrite answers with the first rule that applies, so a row reaches the rule it is named for
 * only if its other facts get past the earlier ones.
 */
#include "host/file_rules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The accounts of a shared display folder: the sysop, whose job the run
// is, and another member of the board's group.
constexpr std::uint32_t sysop = 1000;
// Neither number is 0, the superuser, so trustedOwner accepts an entry of either account only when
// the run is that same account.
constexpr std::uint32_t neighbour = 1001;

// All three ids have one type, so swapped arguments still compile: the order is run, entry's
// owner, folder's owner. The other fields keep their defaults, a folder neither sticky nor shared
// and guarded names.
Ownership owned(std::uint32_t run, std::uint32_t owner, std::uint32_t folderOwner) {
    Ownership ownership;
    ownership.run = run;
    ownership.owner = owner;
    ownership.folderOwner = folderOwner;
    return ownership;
}

// The sysop's run in the sysop's folder, on the sysop's file.
Ownership own() {
    return owned(sysop, sysop, sysop);
}

// Changes and returns its own copy, so it can wrap any ownership. The guard setting matters only
// to a file of several names with a trusted owner; distrustOf decides the others before it looks
// there.
Ownership shared(Ownership ownership, NameGuard namesGuarded) {
    ownership.folderShared = true;
    ownership.namesGuarded = namesGuarded;
    return ownership;
}

// Sets the shared flag too, but for the one-name files used with it distrustOf returns before
// reading that flag, so only mayRenameOver tells these rows apart.
Ownership sticky(Ownership ownership) {
    ownership.folderSticky = true;
    ownership.folderShared = true;
    return ownership;
}

// Leaves writeBits true and both readByRun and writtenThrough false, so nothing but kind, links
// and ownership can decide the result.
FoundFile found(FileKind kind, std::uint32_t links, Ownership ownership) {
    FoundFile file;
    file.kind = kind;
    file.links = links;
    file.ownership = ownership;
    return file;
}

// With its defaults this is the plain case that passes every check of planWrite and ends in
// replace.
FoundFile regular(std::uint32_t links = 1, Ownership ownership = own()) {
    return found(FileKind::regular, links, ownership);
}

FoundFile readOnly() {
    FoundFile file = regular();
    file.writeBits = false;
    return file;
}

// planWrite tests this flag right after the missing kind, so the refusal stands even when the
// folder takes no new file, where another file would be written in place.
FoundFile quipFile() {
    FoundFile file = regular();
    file.readByRun = true;
    return file;
}

// Everything else about this file would allow a replacement, so the flag alone turns the plan into
// inPlace.
FoundFile windowsLink() {
    FoundFile file = regular();
    file.writtenThrough = true;
    return file;
}

WriteFacts facts(FoundFile file, std::uint8_t accessRefusal = 0, bool takesNew = true) {
    return {file, accessRefusal, takesNew};
}

TEST(FileRules, HowAFileIsWritten) {
    struct Case {
        const char* name;
        WriteFacts facts;
        WriteWay way;
        std::uint8_t code;
    };
    // The sticky rows take the clauses of mayRenameOver in turn. Run 1000, owner 1001 and folder
    // owner 0 meet none of them, so the file is written in place; making the run 0, the folder
    // owner 1000 or the owner 1000 meets one each and gives replace.
    const Case cases[] = {
        {"a new file", facts(found(FileKind::missing, 0, own())), WriteWay::replace, 0},
        {"a new file where none may be made", facts(found(FileKind::missing, 0, own()), 0, false),
         WriteWay::refuse, 5},
        {"the run's own file", facts(regular()), WriteWay::replace, 0},
        {"a file of one name is used whoever owns it",
         facts(regular(1, owned(sysop, neighbour, sysop))), WriteWay::replace, 0},
        {"the quip file under another name", facts(quipFile()), WriteWay::refuse, 5},
        {"a folder", facts(found(FileKind::directory, 2, own())), WriteWay::refuse, 5},
        {"read-only by its bits", facts(readOnly()), WriteWay::refuse, 5},
        {"read-only by its bits, to the superuser", facts([] {
             // Run 0 on a file of account 1000: having one name it raises no distrust, so the
             // cleared write bits are the only ground for refusing it.
             FoundFile file = readOnly();
             file.ownership = owned(superuser, sysop, sysop);
             return file;
         }()),
         WriteWay::refuse, 5},
        {"refused by the access check", facts(regular(), 150), WriteWay::refuse, 150},
        {"a device", facts(found(FileKind::device, 1, owned(sysop, superuser, superuser))),
         WriteWay::inPlace, 0},
        {"a device without write bits still in place", facts([] {
             // Write bits count for regular files only, so this one goes on to the owner check,
             // passes it as the run's own, and is written in place for its kind.
             FoundFile file = found(FileKind::device, 1, own());
             file.writeBits = false;
             return file;
         }()),
         WriteWay::inPlace, 0},
        {"several names, the run's own", facts(regular(2)), WriteWay::inPlace, 0},
        {"several names, the superuser's", facts(regular(2, owned(sysop, superuser, neighbour))),
         WriteWay::inPlace, 0},
        {"several names, the folder owner's", facts(regular(2, owned(sysop, neighbour, neighbour))),
         WriteWay::refuse, 5},
        {"several names, the folder owner's, run by the superuser",
         facts(regular(2, owned(superuser, sysop, sysop))), WriteWay::refuse, 5},
        {"a FIFO another account made",
         facts(found(FileKind::device, 1, owned(sysop, neighbour, sysop))), WriteWay::refuse, 5},
        {"a FIFO the folder's owner made, run by the superuser",
         facts(found(FileKind::device, 1, owned(superuser, sysop, sysop))), WriteWay::refuse, 5},
        {"the run's own FIFO in another's folder",
         facts(found(FileKind::device, 1, owned(sysop, sysop, neighbour))), WriteWay::inPlace, 0},
        {"several names, another account's", facts(regular(2, owned(sysop, neighbour, sysop))),
         WriteWay::refuse, 5},
        {"several names, another account's, run by the superuser",
         facts(regular(3, owned(superuser, neighbour, sysop))), WriteWay::refuse, 5},
        {"several names in a shared folder where names are guarded",
         facts(regular(2, shared(own(), NameGuard::guarded))), WriteWay::inPlace, 0},
        {"several names in a shared folder where they are not",
         facts(regular(2, shared(own(), NameGuard::unguarded))), WriteWay::refuse, 5},
        {"several names in a shared folder where it cannot be told",
         facts(regular(2, shared(own(), NameGuard::unknown))), WriteWay::refuse, 5},
        {"several names in a private folder where they are not", facts([] {
             // The folder stays private, so distrustOf returns none before it reads the guard
             // setting. The shared builder would set both and lead to a refusal.
             Ownership ownership = own();
             ownership.namesGuarded = NameGuard::unknown;
             return regular(2, ownership);
         }()),
         WriteWay::inPlace, 0},
        {"a link the host writes through", facts(windowsLink()), WriteWay::inPlace, 0},
        {"another's file in a sticky folder not the run's",
         facts(regular(1, sticky(owned(sysop, neighbour, superuser)))), WriteWay::inPlace, 0},
        {"another's file in a sticky folder, run by the superuser",
         facts(regular(1, sticky(owned(superuser, neighbour, sysop)))), WriteWay::replace, 0},
        {"another's file in the run's own sticky folder",
         facts(regular(1, sticky(owned(sysop, neighbour, sysop)))), WriteWay::replace, 0},
        {"the run's own file in a sticky folder",
         facts(regular(1, sticky(owned(sysop, sysop, superuser)))), WriteWay::replace, 0},
        {"a folder that takes no new file", facts(regular(), 0, false), WriteWay::inPlace, 0},
        {"a folder that takes no new file, the quip file", facts(quipFile(), 0, false),
         WriteWay::refuse, 5},
    };
    for (const Case& c : cases) {
        WritePlan plan = planWrite(c.facts);
        EXPECT_EQ(plan.way, c.way) << c.name;
        // Checked for allowed writes as well, where the code must be 0.
        EXPECT_EQ(plan.code, c.code) << c.name;
    }
}

// What is read, and why a refusal for want of trust is made, for its words.
TEST(FileRules, WhatIsReadAndWhyNot) {
    struct Case {
        const char* name;
        FoundFile file;
        std::uint8_t code;
        // The code alone does not tell this: a folder gives 5 with no distrust, since
        // refusalToRead refuses it by its kind, while the other rows with 5 owe it to distrustOf.
        Distrust why;
    };
    constexpr Distrust none = Distrust::none;
    // The number of names decides whether the owner matters. Run 1000 and owner 1001 with one name
    // return none at once and read as 0; with two names the same ids fail trustedOwner and give
    // namesOfAnother and 5.
    const Case cases[] = {
        {"the run's own file", regular(), 0, none},
        {"another's file of one name", regular(1, owned(sysop, neighbour, sysop)), 0, none},
        {"a device", found(FileKind::device, 1, owned(sysop, superuser, superuser)), 0, none},
        {"a folder", found(FileKind::directory, 2, own()), 5, none},
        {"several names, the run's own", regular(2), 0, none},
        {"several names, the folder owner's", regular(2, owned(superuser, sysop, sysop)), 5,
         Distrust::namesOfAnother},
        {"several names, another account's", regular(2, owned(sysop, neighbour, sysop)), 5,
         Distrust::namesOfAnother},
        {"several names, shared folder, names guarded",
         regular(2, shared(own(), NameGuard::guarded)), 0, none},
        {"several names, shared folder, names not guarded",
         regular(2, shared(own(), NameGuard::unguarded)), 5, Distrust::namesUnguarded},
        {"several names, shared folder, setting unreadable",
         regular(2, shared(own(), NameGuard::unknown)), 5, Distrust::namesUnknown},
        {"the run's own FIFO", found(FileKind::device, 1, own()), 0, none},
        {"another account's FIFO", found(FileKind::device, 1, owned(sysop, neighbour, sysop)), 5,
         Distrust::nodeOfAnother},
        {"the folder owner's FIFO, run by the superuser",
         found(FileKind::device, 1, owned(superuser, sysop, sysop)), 5, Distrust::nodeOfAnother},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusalToRead(c.file), c.code) << c.name;
        EXPECT_EQ(distrustOf(c.file), c.why) << c.name;
    }
}

// followsLink compares the link's owner with the run and the superuser and nothing else; the rows
// vary the folder's owner and the sticky bit to show that neither changes the answer.
TEST(FileRules, WhichLinksAreFollowed) {
    struct Case {
        const char* name;
        Ownership link;
        bool followed;
    };
    // A run by the superuser trusts fewer links, not more: with run 0 both halves of trustedOwner
    // ask for owner 0, so a link of account 1000 is refused even in that account's own folder.
    const Case cases[] = {
        {"the run's own", owned(sysop, sysop, superuser), true},
        {"the superuser's", owned(sysop, superuser, neighbour), true},
        {"the folder owner's", owned(sysop, neighbour, neighbour), false},
        {"the folder owner's, run by the superuser", owned(superuser, sysop, sysop), false},
        {"another account's", owned(sysop, neighbour, sysop), false},
        {"another account's, run by the superuser", owned(superuser, neighbour, sysop), false},
        {"another account's in a sticky folder", sticky(owned(sysop, neighbour, superuser)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(followsLink(c.link), c.followed) << c.name;
    }
}

// The sweep asks for more than trust: the owner must equal the run exactly. Run 0 therefore leaves
// a file of account 1000 alone, although the superuser could remove it.
TEST(FileRules, WhatTheSweepMayRemove) {
    struct Case {
        const char* name;
        FoundFile file;
        bool removed;
    };
    // The last three rows have the right owner and fail on one other condition each or on the
    // kind: two names, a device, a folder.
    const Case cases[] = {
        {"the run's own", regular(), true},
        {"the superuser's own", regular(1, owned(superuser, superuser, sysop)), true},
        {"another account's", regular(1, owned(sysop, neighbour, sysop)), false},
        {"another account's, to the superuser", regular(1, owned(superuser, sysop, sysop)), false},
        {"the run's own of several names", regular(2), false},
        {"a device", found(FileKind::device, 1, own()), false},
        {"a folder", found(FileKind::directory, 2, own()), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isOwnLeftover(c.file), c.removed) << c.name;
    }
}

} // namespace
