// The table of Windows error numbers that do not pass through to the report
// as they are. The device errors 19 to 31 are the device failures 150 to 162
// of the report (the error number plus 131), every way a disk can be full is
// the disk write error 101, and the numbers that would read as one of the
// report's device failures are brought to what they mean.

#include "host/error_codes_windows.h"

#include "runtime/report_codes.h"

#include <array>
#include <windows.h>

namespace {

struct WindowsErrorCode {
    std::uint32_t error;
    std::uint8_t code;
};

// NTFS disk quotas; the mingw-w64 headers lack the name.
constexpr std::uint32_t errorDiskQuotaExceeded = 1295;

constexpr std::uint8_t deviceFailure(long error) {
    return static_cast<std::uint8_t>(error + 131);
}

constexpr auto windowsErrorCodes = std::to_array<WindowsErrorCode>({
    {ERROR_SUCCESS, codeGeneralFailure},
    {ERROR_WRITE_PROTECT, deviceFailure(ERROR_WRITE_PROTECT)},
    {ERROR_BAD_UNIT, deviceFailure(ERROR_BAD_UNIT)},
    {ERROR_NOT_READY, deviceFailure(ERROR_NOT_READY)},
    {ERROR_BAD_COMMAND, deviceFailure(ERROR_BAD_COMMAND)},
    {ERROR_CRC, deviceFailure(ERROR_CRC)},
    {ERROR_BAD_LENGTH, deviceFailure(ERROR_BAD_LENGTH)},
    {ERROR_SEEK, deviceFailure(ERROR_SEEK)},
    {ERROR_NOT_DOS_DISK, deviceFailure(ERROR_NOT_DOS_DISK)},
    {ERROR_SECTOR_NOT_FOUND, deviceFailure(ERROR_SECTOR_NOT_FOUND)},
    {ERROR_OUT_OF_PAPER, deviceFailure(ERROR_OUT_OF_PAPER)},
    {ERROR_WRITE_FAULT, deviceFailure(ERROR_WRITE_FAULT)},
    {ERROR_READ_FAULT, deviceFailure(ERROR_READ_FAULT)},
    {ERROR_GEN_FAILURE, deviceFailure(ERROR_GEN_FAILURE)},
    {ERROR_HANDLE_DISK_FULL, codeDiskWriteError},
    {ERROR_DISK_FULL, codeDiskWriteError},
    {ERROR_NOT_ENOUGH_QUOTA, codeDiskWriteError},
    {errorDiskQuotaExceeded, codeDiskWriteError},
    // Would pass through as 161, which the report shows as a read fault.
    {ERROR_BAD_PATHNAME, codePathNotFound},
});

static_assert(deviceFailure(ERROR_WRITE_PROTECT) == codeWriteProtected &&
                  deviceFailure(ERROR_NOT_READY) == codeDriveNotReady &&
                  deviceFailure(ERROR_WRITE_FAULT) == codeWriteFault &&
                  deviceFailure(ERROR_READ_FAULT) == codeReadFault &&
                  deviceFailure(ERROR_GEN_FAILURE) == codeGeneralFailure,
              "the device errors are the report's device failures");

} // namespace

std::uint8_t reportCodeForWindowsError(std::uint32_t error, WindowsIo io) {
    for (const WindowsErrorCode& known : windowsErrorCodes) {
        if (known.error == error) {
            return known.code;
        }
    }
    if (error <= 255) {
        return static_cast<std::uint8_t>(error);
    }
    switch (io) {
    case WindowsIo::reading:
        return codeReadFault;
    case WindowsIo::writing:
        return codeWriteFault;
    case WindowsIo::other:
        break;
    }
    return codeGeneralFailure;
}
