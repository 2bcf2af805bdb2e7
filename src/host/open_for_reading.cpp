/*
 * Keeps a small fixed table of open files and their identities, so that a file can be recognised
 * whatever name it is opened by; the first openForReadingCount entries are in use, in no kept
 * order.
 */
#include "host/open_for_reading.h"

#include <array>
#include <cstddef>

namespace {

struct OpenForReading {
    HostFile file;
    HostFileIdentity identity;
};
std::array<OpenForReading, 4> openForReading{};
std::size_t openForReadingCount = 0;

} // namespace

void rememberReading(HostFile file, const HostFileIdentity& identity) {
    if (openForReadingCount < openForReading.size()) {
        openForReading[openForReadingCount++] = {file, identity};
    }
}

void forgetReading(HostFile file) {
    for (std::size_t i = 0; i < openForReadingCount; ++i) {
        if (openForReading[i].file == file) {
            // The last used entry fills the gap, so the used entries stay together.
            openForReading[i] = openForReading[--openForReadingCount];
            return;
        }
    }
}

bool openForReadingNow(const HostFileIdentity& identity) {
    for (std::size_t i = 0; i < openForReadingCount; ++i) {
        if (openForReading[i].identity == identity) {
            return true;
        }
    }
    return false;
}
