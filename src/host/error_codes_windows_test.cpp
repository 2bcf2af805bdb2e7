#include "host/error_codes_windows.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(WindowsErrorCodes, MeanWhatTheReportSays) {
    struct Case {
        DWORD error;
        WindowsIo io;
        int code;
    };
    const Case cases[] = {
        // Passed through: the report's own numbers.
        {ERROR_FILE_NOT_FOUND, WindowsIo::other, 2},
        {ERROR_PATH_NOT_FOUND, WindowsIo::other, 3},
        {ERROR_TOO_MANY_OPEN_FILES, WindowsIo::other, 4},
        {ERROR_ACCESS_DENIED, WindowsIo::writing, 5},
        {ERROR_ACCESS_DENIED, WindowsIo::reading, 5},
        {ERROR_INVALID_HANDLE, WindowsIo::reading, 6},
        // Another program holds the file: told apart from a read-only file.
        {ERROR_SHARING_VIOLATION, WindowsIo::other, 32},
        {ERROR_LOCK_VIOLATION, WindowsIo::reading, 33},
        {ERROR_INVALID_NAME, WindowsIo::other, 123},
        {ERROR_FILENAME_EXCED_RANGE, WindowsIo::other, 206},
        {255, WindowsIo::other, 255},
        // The device errors are the report's 150 to 162.
        {ERROR_WRITE_PROTECT, WindowsIo::writing, 150},
        {ERROR_BAD_UNIT, WindowsIo::other, 151},
        {ERROR_NOT_READY, WindowsIo::other, 152},
        {ERROR_BAD_COMMAND, WindowsIo::reading, 153},
        {ERROR_CRC, WindowsIo::reading, 154},
        {ERROR_BAD_LENGTH, WindowsIo::writing, 155},
        {ERROR_SEEK, WindowsIo::reading, 156},
        {ERROR_NOT_DOS_DISK, WindowsIo::other, 157},
        {ERROR_SECTOR_NOT_FOUND, WindowsIo::reading, 158},
        {ERROR_OUT_OF_PAPER, WindowsIo::writing, 159},
        {ERROR_WRITE_FAULT, WindowsIo::writing, 160},
        {ERROR_READ_FAULT, WindowsIo::reading, 161},
        {ERROR_GEN_FAILURE, WindowsIo::other, 162},
        // A full disk, however the system says so.
        {ERROR_DISK_FULL, WindowsIo::writing, 101},
        {ERROR_HANDLE_DISK_FULL, WindowsIo::writing, 101},
        {ERROR_NOT_ENOUGH_QUOTA, WindowsIo::writing, 101},
        {1295, WindowsIo::writing, 101}, // ERROR_DISK_QUOTA_EXCEEDED
        // Would read as a read fault.
        {ERROR_BAD_PATHNAME, WindowsIo::other, 3},
        // Above 255: the closest code by what the call was doing.
        {256, WindowsIo::reading, 161},
        {ERROR_IO_DEVICE, WindowsIo::reading, 161},
        {ERROR_IO_DEVICE, WindowsIo::writing, 160},
        {ERROR_USER_MAPPED_FILE, WindowsIo::writing, 160},
        {ERROR_DIRECTORY, WindowsIo::other, 162},
        {0xFFFFFFFF, WindowsIo::other, 162},
        // No failure gives 0; were one to, it must not read as success.
        {ERROR_SUCCESS, WindowsIo::writing, 162},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reportCodeForWindowsError(c.error, c.io), c.code) << "error " << c.error;
    }
}

} // namespace
