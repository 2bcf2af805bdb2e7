// The error report's codes: what a failed file operation means to the
// operator, whatever the host system called it.
#pragma once

#include <cstdint>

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

/// The status of a run ended by an interrupt or an ending signal; it has no
/// report.
inline constexpr std::uint8_t statusInterrupted = 255;
