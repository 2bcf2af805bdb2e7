// The companions' names and signals the POSIX way: names split at '/', and
// the ending signals caught.

#include "command/messages.h"
#include "command/named_file.h"
#include "command/whole_file_io.h"

#include "host/errno_codes_posix.h"
#include "host/host_file.h"
#include "runtime/report_codes.h"
#include "runtime/signals_posix.h"

#include <csignal>
#include <cstring>

namespace {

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

void discardUnfinishedAtEnd() {
    watchEndingSignals(endBySignal);
    ::signal(SIGXFSZ, SIG_IGN);
}

std::string systemFailureWords(std::uint8_t code, int error) {
    if (error != 0) {
        return std::strerror(error);
    }
    if (int named = errnoForCode(code); named != 0) {
        return std::strerror(named);
    }
    return codeFailureWords(code);
}

void writeText(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Installed, the companions are on PATH; in a build's own folder a sysop
// runs them by the path they know.
std::string programWord(const char* program) {
    return program;
}

std::string helpCommand(const char* program) {
    return "'" + std::string(program) + " --help'";
}

bool posixToolsAtHand() {
    return true;
}
