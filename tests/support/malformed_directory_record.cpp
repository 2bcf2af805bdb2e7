// Preloaded into the shipped program (LD_PRELOAD): every directory read that
// gives records gives its first one with a length of 0, as a broken file
// system could. A reader that trusts the length reads that record for ever.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/types.h>

extern "C" ssize_t getdents64(int fd, void* buffer, size_t size) {
    using Read = ssize_t (*)(int, void*, size_t);
    auto next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "getdents64"));
    ssize_t got = next(fd, buffer, size);
    if (got >= static_cast<ssize_t>(offsetof(dirent64, d_name))) {
        const std::uint16_t none = 0;
        std::memcpy(static_cast<char*>(buffer) + offsetof(dirent64, d_reclen), &none, sizeof none);
    }
    return got;
}
