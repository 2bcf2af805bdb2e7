// The process's end on Windows: the report goes to the standard output
// handle with WriteFile, not through the C runtime's descriptors, whose text
// mode would turn the report's CR LF into CR CR LF.

#include "runtime/process.h"

#include <windows.h>

// Windows has no file-size signal, and a program started without standard
// handles gets none reused by its files: there is nothing to ready.
void startProcess() {}

namespace {

void writeStandard(DWORD which, const std::uint8_t* bytes, std::size_t size) {
    // Without a standard output (a program started detached) there is
    // nowhere to report to; a failed write is ignored for the same reason.
    HANDLE output = GetStdHandle(which);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
        return;
    }
    std::size_t written = 0;
    while (written < size) {
        DWORD count = 0;
        if (!WriteFile(output, bytes + written, static_cast<DWORD>(size - written), &count,
                       nullptr) ||
            count == 0) {
            return;
        }
        written += count;
    }
}

} // namespace

void writeStandardOutput(const std::uint8_t* bytes, std::size_t size) {
    writeStandard(STD_OUTPUT_HANDLE, bytes, size);
}

void writeStandardError(const std::uint8_t* bytes, std::size_t size) {
    writeStandard(STD_ERROR_HANDLE, bytes, size);
}

void endProcess(std::uint8_t status) {
    ExitProcess(status);
}
