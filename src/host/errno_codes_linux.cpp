// Linux's own error numbers among those a file call of the run meets.

#include "host/errno_codes_posix.h"

#include <array>
#include <cerrno>

namespace {

constexpr auto linuxErrnoCodes = std::to_array<ErrnoCode>({
    // A drive of removable media with none in it.
    {ENOMEDIUM, codeDriveNotReady},
});

} // namespace

std::span<const ErrnoCode> ownErrnoCodes() {
    return linuxErrnoCodes;
}
