// Whether a file reads again, on a POSIX system: a regular file does.

#include "host/memory_file.h"

#include "runtime/posix_io.h"

#include <sys/stat.h>

bool hostReadsAgain(HostFile file) {
    struct stat status;
    return retryUnlessInterrupted([&] { return ::fstat(static_cast<int>(file), &status); }) == 0 &&
           S_ISREG(status.st_mode);
}
