// The companions' folders and signals the POSIX way: names split at '/',
// the folder the command was given in held open, so that it is found again
// even once renamed, and the ending signals caught.

#include "command/companion.h"
#include "command/ending_signals_linux.h"

#include "host/host_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int startFolder = -1;

// The new content of a file being replaced goes with the process: a signal
// that ends it takes the new file away too, and the old one stays.
void endBySignal(int signal) {
    hostDiscardUnfinished();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

std::size_t entryNameStart(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

int changeFolder(const std::string& folder) {
    return ::chdir(folder.c_str()) == 0 ? 0 : errno;
}

void holdStartFolder() {
    startFolder = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool returnToStartFolder() {
    if (::fchdir(startFolder) != 0) {
        printError(std::string("the folder the command was given in: ") + std::strerror(errno));
        return false;
    }
    return true;
}

void discardUnfinishedAtEnd() {
    watchEndingSignals(endBySignal);
    ::signal(SIGXFSZ, SIG_IGN);
}

void watchEndingSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    }
}
