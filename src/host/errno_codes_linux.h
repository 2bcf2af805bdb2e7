// How the Linux host turns the system's error numbers into the codes of the
// error report; the table is in errno_codes_linux.cpp.
#pragma once

#include "runtime/report_codes.h"

#include <cstdint>

enum class IoDirection : std::uint8_t { reading, writing };

/// The report code for the Linux error number `error`. A raw Linux number is
/// never passed through: EIO is 5 on Linux and would read as access denied.
/// Numbers the table does not know give 162, general failure.
std::uint8_t ioCodeForErrno(int error, IoDirection direction);
