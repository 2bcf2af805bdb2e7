#include "app/process_host.h"

#include "textfile/host_file.h"

#include <cstdlib>
#include <unistd.h>

void writeStandardOutput(const std::uint8_t* bytes, std::size_t size) {
    // A failure is ignored: there is nowhere left to report it.
    hostWrite(STDOUT_FILENO, bytes, size);
}

void endProcess(std::uint8_t status) {
    std::exit(status);
}
