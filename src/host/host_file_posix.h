// What the POSIX file services (host_file_posix.cpp) take from the system's
// own file, host_file_<platform>.cpp: where POSIX gives no call that keeps
// to the host's rules (no allocation, no following of links), or no answer.
#pragma once

#include "host/file_rules.h"

#include <cstddef>
#include <cstdint>

/// Calls `visit` with the name of each entry of the open folder `dir`; 0 at the end or an errno.
int readFolder(int dir, std::uint8_t* scratch, std::size_t scratchSize,
               void (*visit)(const char* name, void* context), void* context);

/// Whether the system lets no account give another name to a file it may not read and write.
NameGuard systemGuardsNames();

/// The system's setting of that guard, as a refusal names it: when it is off, when unread.
struct NameGuardWords {
    const char* off;
    const char* unknown;
};

/// The words of the system's own guard of names, ending a refusal's words with what to do.
NameGuardWords systemNameGuardWords();
