// LineFile's host services on Windows: file handles of the Win32 API. The
// system finds names regardless of case by itself, so names are opened as
// the program spells them. Error numbers reach the report through the table
// of error_codes_windows.cpp.

#include "host/host_file.h"

#include "host/error_codes_windows.h"
#include "runtime/report_codes.h"

#include <windows.h>

namespace {

// The program's file names are short ASCII names, widened byte by byte.
constexpr std::size_t maxWideName = 64;

struct WideName {
    wchar_t text[maxWideName + 1];
};

WideName widened(const char* name) {
    WideName wide{};
    std::size_t i = 0;
    for (; i < maxWideName && name[i] != '\0'; ++i) {
        wide.text[i] = static_cast<unsigned char>(name[i]);
    }
    wide.text[i] = L'\0';
    return wide;
}

HANDLE handleOf(HostFile file) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file));
}

HostFile fileOf(HANDLE handle) {
    return static_cast<HostFile>(reinterpret_cast<std::intptr_t>(handle));
}

std::uint8_t lastErrorCode(WindowsIo io) {
    return reportCodeForWindowsError(GetLastError(), io);
}

HostOpen opened(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) {
        return {HostFile::none, lastErrorCode(WindowsIo::other)};
    }
    return {fileOf(handle), 0};
}

// ReadFile and WriteFile take a 32-bit count.
DWORD chunk(std::size_t size) {
    constexpr std::size_t most = 1u << 30;
    return static_cast<DWORD>(size < most ? size : most);
}

} // namespace

HostOpen hostOpenExisting(const char* name, std::uint8_t*, std::size_t) {
    // A writer may hold the quip file open (an editor keeps it so): it is
    // only read, so it is shared for writing too. A directory is refused by
    // the system with ERROR_ACCESS_DENIED, code 5.
    return opened(CreateFileW(widened(name).text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

HostOpen hostCreate(const char* name, std::uint8_t*, std::size_t) {
    // Readers may go on reading the old bulletin; another writer is refused
    // with a sharing violation, 32. A read-only file gives ERROR_ACCESS_DENIED.
    // The file is cut to what was written at close (hostFinish).
    return opened(CreateFileW(widened(name).text, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

HostRead hostRead(HostFile file, std::uint8_t* into, std::size_t size) {
    DWORD got = 0;
    if (ReadFile(handleOf(file), into, chunk(size), &got, nullptr)) {
        return {got, 0};
    }
    DWORD error = GetLastError();
    // The end of a pipe, and of a file read past its end, is no failure.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) {
        return {0, 0};
    }
    return {0, reportCodeForWindowsError(error, WindowsIo::reading)};
}

HostWrite hostWrite(HostFile file, const std::uint8_t* bytes, std::size_t size) {
    std::size_t stored = 0;
    while (stored < size) {
        DWORD count = 0;
        if (!WriteFile(handleOf(file), bytes + stored, chunk(size - stored), &count, nullptr)) {
            return {stored, lastErrorCode(WindowsIo::writing)};
        }
        if (count == 0) {
            return {stored, codeDiskWriteError};
        }
        stored += count;
    }
    return {stored, 0};
}

namespace {

// Cuts a file written in place behind what was written, which is where the
// file pointer stands. A device, such as NUL, has no length to cut.
std::uint8_t cutAtPointer(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        return 0;
    }
    if (!SetEndOfFile(handle)) {
        return lastErrorCode(WindowsIo::writing);
    }
    return 0;
}

} // namespace

// The bulletin is written in place here, and cut at close: a replacement
// through a new file (ReplaceFileW) is not built for Windows yet.
std::uint8_t hostFinish(HostFile file) {
    std::uint8_t cut = cutAtPointer(handleOf(file));
    std::uint8_t closed = hostClose(file);
    return cut != 0 ? cut : closed;
}

void hostAbandon(HostFile file) {
    // What was stored stays, with nothing of the old content behind it.
    cutAtPointer(handleOf(file));
    hostClose(file);
}

void hostDiscardUnfinished() {}

HostFile hostStandardOutput() {
    return fileOf(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::uint8_t hostClose(HostFile file) {
    if (!CloseHandle(handleOf(file))) {
        return lastErrorCode(WindowsIo::other);
    }
    return 0;
}
