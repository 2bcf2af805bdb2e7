/*
 * Puts the build's settings into the process environment and picks a full device according to the
 * effective user.
 */
#include "e2e_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

void setProgramEnvironment() {
    // The 1 replaces a value inherited from the caller's shell.
    setenv("TZ", built.timeZone, 1);
    setenv("ASAN_OPTIONS", built.sanitizerOptions, 1);
}

std::string fullDeviceIn(const std::string& folder) {
    if (geteuid() != 0) {
        return "/dev/full";
    }
    const std::string node = folder + "/full";
    // Fails with EEXIST if the node is already there, so a folder serves one call.
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        throw std::runtime_error("cannot make the device node " + node + ": " +
                                 std::strerror(errno));
    }
    return node;
}
