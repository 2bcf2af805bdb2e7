// How a POSIX host turns the system's error numbers into the codes of the
// error report, and back into an error number whose message names a code.
// The rows every POSIX system has are in errno_codes_posix.cpp, the
// system's own beside them (errno_codes_linux.cpp).
#pragma once

#include "runtime/report_codes.h"

#include <cstdint>
#include <span>

enum class IoDirection : std::uint8_t { reading, writing };

/// The report code for the error number `error`. A raw number is never
/// passed through: EIO is 5 on Linux and would read as access denied.
/// Numbers the tables do not know give 162, general failure.
std::uint8_t ioCodeForErrno(int error, IoDirection direction);

/// The error number whose message names the code `code`, for a message
/// where no error number came with the code (a file the host refused by
/// itself); 0 for a code no error number names.
int errnoForCode(std::uint8_t code);

struct ErrnoCode {
    int error;
    std::uint8_t code;
};

/// The rows of the system's own error numbers, which POSIX does not have.
std::span<const ErrnoCode> ownErrnoCodes();
