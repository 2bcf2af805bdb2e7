#include "companions/whole_file.h"

#include "host/host_file.h"
#include "textfile/line_file.h"

#include <algorithm>
#include <cerrno>

WholeFile readWholeFile(const std::string& entry) {
    // Static storage: the pieces are read by the buffer size a run reads with.
    static std::uint8_t piece[lineFileBufferSize];
    WholeFile file;
    errno = 0;
    HostOpen opened = hostOpenExisting(entry.c_str(), piece, sizeof piece);
    if (opened.code != 0) {
        file.code = opened.code;
        file.error = errno;
        return file;
    }
    while (!file.tooLarge) {
        // One byte past the bound tells a file that is larger from one that
        // fills it.
        std::size_t room = maxWholeFileSize + 1 - file.bytes.size();
        errno = 0;
        HostRead got = hostRead(opened.file, piece, std::min(room, sizeof piece));
        if (got.code != 0) {
            file.code = got.code;
            file.error = errno;
            break;
        }
        if (got.count == 0) {
            break;
        }
        file.bytes.insert(file.bytes.end(), piece, piece + got.count);
        file.tooLarge = file.bytes.size() > maxWholeFileSize;
    }
    hostClose(opened.file);
    return file;
}
