// How the Linux layer turns the system's error numbers into the codes of the
// error report. Exposed for its tests.
#pragma once

#include <cstdint>

enum class IoDirection : std::uint8_t { reading, writing };

/// Report codes of the program's own meaning.
inline constexpr std::uint8_t codeFileNotFound = 2;
inline constexpr std::uint8_t codePathNotFound = 3;
inline constexpr std::uint8_t codeTooManyOpenFiles = 4;
inline constexpr std::uint8_t codeAccessDenied = 5;
inline constexpr std::uint8_t codeDiskWriteError = 101;
inline constexpr std::uint8_t codeWriteProtected = 150;
inline constexpr std::uint8_t codeDriveNotReady = 152;
inline constexpr std::uint8_t codeWriteFault = 160;
inline constexpr std::uint8_t codeReadFault = 161;
inline constexpr std::uint8_t codeGeneralFailure = 162;

/// The report code for the Linux error number `error`. A raw Linux number is
/// never passed through: EIO is 5 on Linux and would read as access denied.
/// Numbers the table does not know give 162, general failure.
std::uint8_t ioCodeForErrno(int error, IoDirection direction);
