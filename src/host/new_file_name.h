// The name a new file is written under, beside the file it replaces, until
// it is moved into place: a dot, the name of the file it replaces, a dot and
// six letters or digits (".QUIPZ.BBS.XXXXXX" for the bulletin), the replaced
// name cut where the whole would be longer than a name may be. Every host
// names it alike, so that what the sysop's documentation says of it holds on
// each system, and a run removes only files of this form for the file it
// replaces, never one of the sysop's own nor one of another file's.
#pragma once

#include <cstddef>
#include <cstdint>

/// The longest name a new file gets: the longest a folder entry may have.
constexpr std::size_t maxNewFileNameLength = 255;

/// Writes a fresh name for a new file that is to replace `target` (a name
/// in the current directory; only its last part counts) into `name`, room
/// for maxNewFileNameLength characters and a NUL, drawn from `state`, which
/// it advances. Runs that overlap must draw other names: seed `state` from
/// what differs between them.
void makeNewFileName(char* name, const char* target, std::uint64_t& state);

/// Whether `name` has the form that makeNewFileName gives for `target`.
bool isNewFileName(const char* name, const char* target);
