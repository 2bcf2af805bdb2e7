#include "host/new_file_name.h"

#include <cstring>

namespace {

constexpr char prefix[] = ".QUIPZ.BBS.";
constexpr std::size_t prefixLength = sizeof prefix - 1;
constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::size_t alphabetSize = sizeof alphabet - 1;

static_assert(newFileNameLength == prefixLength + 6, "six characters after the prefix");

// Names need only differ between runs that overlap, so a good stir of the
// caller's seed is enough: splitmix64's finaliser.
std::uint64_t nextUnique(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

} // namespace

void makeNewFileName(char* name, std::uint64_t& state) {
    std::memcpy(name, prefix, prefixLength);
    std::uint64_t bits = nextUnique(state);
    for (std::size_t i = prefixLength; i < newFileNameLength; ++i) {
        name[i] = alphabet[bits % alphabetSize];
        bits /= alphabetSize;
    }
    name[newFileNameLength] = '\0';
}

bool isNewFileName(const char* name) {
    if (std::strncmp(name, prefix, prefixLength) != 0 || std::strlen(name) != newFileNameLength) {
        return false;
    }
    for (std::size_t i = prefixLength; i < newFileNameLength; ++i) {
        if (std::memchr(alphabet, name[i], alphabetSize) == nullptr) {
            return false;
        }
    }
    return true;
}
