// The companions' names and console events the Windows way: names split at
// '\' and '/' and after a drive's ':', and the new content of a file being
// replaced thrown away on a console event before the system ends the
// process.

#include "command/companion.h"

#include "host/host_file.h"

#include <string>
#include <windows.h>

namespace {

// Ctrl-C, Ctrl-Break, a closed window, a logoff or a shutdown: the new file
// goes (it is marked for deletion besides, where the system lets it be),
// and the system's own handling ends the process.
BOOL WINAPI discardOnEvent(DWORD) {
    hostDiscardUnfinished();
    return FALSE;
}

} // namespace

std::size_t entryNameStart(const std::string& path) {
    std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

void discardUnfinishedAtEnd() {
    SetConsoleCtrlHandler(discardOnEvent, TRUE);
}

// The C library's errno values say nothing of what the system's calls
// failed with, and its messages are POSIX's ("No such file or directory"
// for a missing folder too): the code the host made of the system's number
// is what tells the failure.
std::string systemFailureWords(std::uint8_t code, int) {
    return codeFailureWords(code);
}
