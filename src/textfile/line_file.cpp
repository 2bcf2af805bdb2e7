#include "textfile/line_file.h"

#include "host/host_file.h"
#include "runtime/io_status.h"
#include "runtime/report_codes.h"

#include <algorithm>
#include <cstring>

namespace {

bool isOpen(const LineFile& file) {
    return file.mode != FileMode::closed;
}

void startEmpty(LineFile& file, FileMode mode, HostFile handle) {
    file.mode = mode;
    file.handle = handle;
    file.textEnded = false;
    file.bufferPos = 0;
    file.bufferFill = 0;
    file.bufferStart = 0;
    file.storedBytes = 0;
    file.lastReadFull = false;
}

// Stores the buffered output. The buffer is emptied whatever happens: output
// that could not be stored is lost, and the file is then given up at close
// (or at the end of the run), which leaves the old content as it was.
void storeOutput(LineFile& file) {
    if (file.bufferFill != 0 && pendingIoCode() == 0) {
        HostWrite written = hostWrite(file.handle, file.buffer, file.bufferFill);
        file.storedBytes += written.stored;
        failIo(written.code);
    }
    file.bufferFill = 0;
}

// Makes at least one unread byte available, unless the text has ended or a
// read fails. Gives whether a byte is there.
bool fillBuffer(LineFile& file) {
    if (file.bufferPos < file.bufferFill) {
        return true;
    }
    if (file.textEnded || pendingIoCode() != 0) {
        return false;
    }
    // Only the first read of an opening finds bufferFill at 0 (later ones
    // follow a filled buffer, and an empty read ends the text). It asks for
    // less than the whole buffer: every page of the buffer that a read touches
    // costs a page fault, and a quip file's 100 lines fit in the first read,
    // so a run on a huge file costs what a run on a small one does. Reads
    // that go on through a long line take the whole buffer at a time.
    //
    // A Ctrl-C while the reads go on through input with no line end (a huge
    // file, or /dev/zero, which never ends) stops the run here: nothing else
    // would ever act on it.
    if (file.lastReadFull && interruptPending()) {
        failIo(statusInterrupted);
        return false;
    }
    std::size_t want = file.bufferFill == 0 ? lineFileFirstReadSize : sizeof file.buffer;
    file.bufferStart += file.bufferFill;
    std::uint64_t room = lineFileReadLimit - file.bufferStart;
    want = room < want ? static_cast<std::size_t>(room) : want;
    HostRead got = want == 0 ? HostRead{0, 0} : hostRead(file.handle, file.buffer, want);
    file.bufferPos = 0;
    file.bufferFill = static_cast<std::uint32_t>(got.count);
    file.lastReadFull = got.count == want;
    if (got.code != 0) {
        failIo(got.code);
        file.bufferFill = 0;
    }
    if (file.bufferFill == 0) {
        file.textEnded = true;
        return false;
    }
    return true;
}

const std::uint8_t* unreadStart(const LineFile& file) {
    return file.buffer + file.bufferPos;
}
std::size_t unreadCount(const LineFile& file) {
    return file.bufferFill - file.bufferPos;
}

// The first carriage return or Ctrl-Z among the next `count` unread bytes, or
// nullptr. Two memchr passes beat a byte loop on long lines by far.
const std::uint8_t* findLineStop(const std::uint8_t* from, std::size_t count) {
    auto* cr = static_cast<const std::uint8_t*>(std::memchr(from, carriageReturn, count));
    std::size_t searchZ = cr != nullptr ? static_cast<std::size_t>(cr - from) : count;
    auto* z = static_cast<const std::uint8_t*>(std::memchr(from, ctrlZ, searchZ));
    return z != nullptr ? z : cr;
}

// Phase one of a line read: bytes up to maxLength, a CR, a Ctrl-Z or the end.
void takeLine(LineFile& file, LineText& line, std::size_t maxLength) {
    while (line.length < maxLength && fillBuffer(file)) {
        std::size_t room = maxLength - line.length;
        std::size_t count = std::min(room, unreadCount(file));
        const std::uint8_t* stop = findLineStop(unreadStart(file), count);
        std::size_t take =
            stop != nullptr ? static_cast<std::size_t>(stop - unreadStart(file)) : count;
        std::memcpy(line.bytes + line.length, unreadStart(file), take);
        line.length = static_cast<std::uint8_t>(line.length + take);
        file.bufferPos += static_cast<std::uint32_t>(take);
        if (stop != nullptr) {
            return;
        }
    }
}

// Phase two: past the next CR and a LF right after it; never past a Ctrl-Z.
void skipLineEnd(LineFile& file) {
    while (fillBuffer(file)) {
        const std::uint8_t* stop = findLineStop(unreadStart(file), unreadCount(file));
        if (stop == nullptr) {
            file.bufferPos = file.bufferFill;
            continue;
        }
        file.bufferPos = static_cast<std::uint32_t>(stop - file.buffer);
        if (*stop == ctrlZ) {
            // Nothing behind the first Ctrl-Z is ever read.
            file.textEnded = true;
            file.bufferFill = file.bufferPos;
            return;
        }
        ++file.bufferPos;
        if (fillBuffer(file) && file.buffer[file.bufferPos] == lineFeed) {
            ++file.bufferPos;
        }
        return;
    }
}

} // namespace

void bindName(LineFile& file, const char* name) {
    std::size_t length = strnlen(name, maxFileNameLength);
    std::memcpy(file.name, name, length);
    file.name[length] = '\0';
    startEmpty(file, FileMode::closed, HostFile::none);
}

void openForReading(LineFile& file) {
    close(file);
    if (pendingIoCode() != 0) {
        return;
    }
    HostOpen opened = hostOpenExisting(file.name, file.buffer, sizeof file.buffer);
    failIo(opened.code);
    if (opened.code == 0) {
        startEmpty(file, FileMode::reading, opened.file);
    }
}

void readFromHandle(LineFile& file, HostFile handle) {
    close(file);
    startEmpty(file, FileMode::reading, handle);
}

LineText readLine(LineFile& file, std::uint8_t maxLength) {
    LineText line;
    if (file.mode != FileMode::reading || pendingIoCode() != 0) {
        return line;
    }
    takeLine(file, line, std::min<std::size_t>(maxLength, maxLineLength));
    skipLineEnd(file);
    return line;
}

std::uint64_t readOffset(const LineFile& file) {
    return file.mode == FileMode::reading ? file.bufferStart + file.bufferPos : 0;
}

void createForWriting(LineFile& file) {
    close(file);
    if (pendingIoCode() != 0) {
        return;
    }
    HostOpen created = hostCreate(file.name, file.buffer, sizeof file.buffer);
    failIo(created.code);
    if (created.code == 0) {
        startEmpty(file, FileMode::writing, created.file);
    }
}

void writeText(LineFile& file, std::span<const std::uint8_t> bytes) {
    if (file.mode != FileMode::writing) {
        return;
    }
    while (!bytes.empty() && pendingIoCode() == 0) {
        std::size_t room = sizeof file.buffer - file.bufferFill;
        std::size_t count = std::min(room, bytes.size());
        std::memcpy(file.buffer + file.bufferFill, bytes.data(), count);
        file.bufferFill += static_cast<std::uint32_t>(count);
        bytes = bytes.subspan(count);
        if (file.bufferFill == sizeof file.buffer) {
            storeOutput(file);
        }
    }
}

void endLine(LineFile& file) {
    static constexpr std::uint8_t lineEnd[] = {carriageReturn, lineFeed};
    writeText(file, lineEnd);
}

void close(LineFile& file) {
    if (!isOpen(file)) {
        return;
    }
    if (file.mode == FileMode::writing) {
        storeOutput(file);
        if (pendingIoCode() == 0) {
            failIo(hostFinish(file.handle));
        } else {
            hostAbandon(file.handle);
        }
    } else {
        failIo(hostClose(file.handle));
    }
    startEmpty(file, FileMode::closed, HostFile::none);
}
