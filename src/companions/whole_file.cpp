#include "companions/whole_file.h"

#include "host/source_file.h"
#include "textfile/line_file.h"

#include <algorithm>
#include <cerrno>

namespace {

// Static storage: the pieces are read by the buffer size a run reads with.
std::uint8_t piece[lineFileBufferSize];

void readPieces(HostFile opened, WholeFile& file) {
    file.readsAgain = hostReadsAgain(opened);
    while (!file.tooLarge) {
        // One byte past the bound tells a file that is larger from one that
        // fills it.
        std::size_t room = maxWholeFileSize + 1 - file.bytes.size();
        errno = 0;
        HostRead got = hostRead(opened, piece, std::min(room, sizeof piece));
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
}

} // namespace

WholeFile readWholeFile(const std::string& entry) {
    WholeFile file;
    errno = 0;
    HostOpen opened = hostOpenExisting(entry.c_str(), piece, sizeof piece);
    if (opened.code != 0) {
        file.code = opened.code;
        file.error = errno;
        return file;
    }
    readPieces(opened.file, file);
    hostClose(opened.file);
    return file;
}

WholeFile readWholeInput(HostFile file) {
    WholeFile input;
    readPieces(file, input);
    return input;
}
