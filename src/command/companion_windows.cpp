// The companions' folders and console events the Windows way: names split
// at '\' and '/' and after a drive's ':', the folder the command was given
// in kept by its path (Windows lets no one rename a process's current
// folder), and the new content of a file being replaced thrown away on a
// console event before the system ends the process.

#include "command/companion.h"

#include "host/host_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <string>
#include <windows.h>

namespace {

std::wstring startFolder;
int startFolderError = 0;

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

int changeFolder(const std::string& folder) {
    return ::_chdir(folder.c_str()) == 0 ? 0 : errno;
}

void holdStartFolder() {
    wchar_t* current = ::_wgetcwd(nullptr, 0);
    startFolderError = current == nullptr ? errno : 0;
    startFolder = current == nullptr ? L"" : current;
    std::free(current);
}

bool returnToStartFolder() {
    int error = startFolderError != 0                 ? startFolderError
                : ::_wchdir(startFolder.c_str()) == 0 ? 0
                                                      : errno;
    if (error != 0) {
        printError(std::string("the folder the command was given in: ") + std::strerror(error));
        return false;
    }
    return true;
}

void discardUnfinishedAtEnd() {
    SetConsoleCtrlHandler(discardOnEvent, TRUE);
}
