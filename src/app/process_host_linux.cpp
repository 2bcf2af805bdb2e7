#include "app/process_host.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

void writeStandardOutput(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(STDOUT_FILENO, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void endProcess(std::uint8_t status) {
    std::exit(status);
}
