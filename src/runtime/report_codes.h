// The error report's codes: what a failed file operation means to the
// operator, whatever the host system called it.
#pragma once

#include <array>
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

/// The words of each code, as the report's table names it: what a host that
/// tells failures by its own numbers (Windows) says of a failure, and what
/// the codes that only such a host gives (its own numbers passed through,
/// 32 and 33) are called everywhere.
struct CodeWords {
    std::uint8_t code;
    const char* words;
};
inline constexpr auto codeWords = std::to_array<CodeWords>({
    {codeFileNotFound, "file not found"},
    {codePathNotFound, "path not found"},
    {codeTooManyOpenFiles, "too many open files"},
    {codeAccessDenied, "access denied"},
    {32, "another program has the file open (sharing violation)"},
    {33, "another program has locked a part of the file (lock violation)"},
    {codeDiskWriteError, "disk write error"},
    {codeWriteProtected, "write-protected medium"},
    {codeDriveNotReady, "drive not ready"},
    {154, "data error (CRC)"},
    {codeWriteFault, "write fault"},
    {codeReadFault, "read fault"},
    {codeGeneralFailure, "general failure"},
});

/// The status of a run ended by an interrupt or an ending signal; it has no
/// report.
inline constexpr std::uint8_t statusInterrupted = 255;
