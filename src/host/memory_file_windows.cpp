// Files in memory on Windows: whether a handle is of a file on a disk, and a
// temporary file that the system deletes when its handle closes.

#include "host/memory_file.h"

#include "host/error_codes_windows.h"

#include <windows.h>

bool hostReadsAgain(HostFile file) {
    return GetFileType(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file))) ==
           FILE_TYPE_DISK;
}

HostOpen hostMemoryFile(std::span<const std::uint8_t> bytes) {
    // A temporary file of the user's own, shared with no one, kept in memory
    // where the system can and deleted when the handle closes, however the
    // program ends.
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"qz", 0, name) == 0) {
        return {HostFile::none, reportCodeForWindowsError(GetLastError(), WindowsIo::other)};
    }
    HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        std::uint8_t code = reportCodeForWindowsError(GetLastError(), WindowsIo::other);
        DeleteFileW(name);
        return {HostFile::none, code};
    }
    auto file = static_cast<HostFile>(reinterpret_cast<std::intptr_t>(handle));
    HostWrite wrote = bytes.empty() ? HostWrite{0, 0} : hostWrite(file, bytes.data(), bytes.size());
    std::uint8_t code = wrote.code;
    if (code == 0 && SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        code = reportCodeForWindowsError(GetLastError(), WindowsIo::other);
    }
    if (code != 0) {
        CloseHandle(handle);
        return {HostFile::none, code};
    }
    return {file, 0};
}
