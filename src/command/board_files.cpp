#include "command/board_files.h"

#include "command/named_file.h"
#include "command/whole_file_io.h"
#include "runtime/ascii_case.h"

#include <optional>

bool isBoardFile(const std::string& entry, const char* boardFile) {
    // The name first: a run takes any case variant for its file, whether or
    // not one is there yet.
    if (sameIgnoringCase(entry.c_str(), boardFile) ||
        sameIgnoringCase(entryAsFound(entry).c_str(), boardFile)) {
        return true;
    }
    // Then the file itself, found by the run's own lookup: a link or a second
    // name of it.
    std::optional<HostFileIdentity> board = identityOfEntry(boardFile);
    std::optional<HostFileIdentity> named = identityOfEntry(entry);
    return board && named && *board == *named;
}
