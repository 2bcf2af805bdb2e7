// The process's end on POSIX systems: the report goes to descriptor 1
// unbuffered, in one write where the system allows.

#include "runtime/process.h"

#include "runtime/posix_io.h"

#include <cstdlib>
#include <unistd.h>

void writeStandardOutput(const std::uint8_t* bytes, std::size_t size) {
    // A failure is ignored: there is nowhere left to report it.
    storeAll(STDOUT_FILENO, bytes, size);
}

void endProcess(std::uint8_t status) {
    std::exit(status);
}
