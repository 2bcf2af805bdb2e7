#include "host/new_file_name.h"

#include "runtime/mix.h"

#include <cstring>

namespace {

constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::size_t alphabetSize = sizeof alphabet - 1;
constexpr std::size_t uniqueLength = 6;
/// The dot before the target's name, and the one after it.
constexpr std::size_t dotsLength = 2;
constexpr std::size_t maxTargetLength = maxNewFileNameLength - dotsLength - uniqueLength;

// Names need only differ between runs that overlap, so a good stir of the
// caller's seed is enough: splitmix64's finaliser.
std::uint64_t nextUnique(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15u;
    return splitMix64Finalizer(state);
}

// The part of the new file's name taken from `target`: its last part, cut
// to fit.
struct TargetPart {
    const char* text;
    std::size_t length;
};

TargetPart targetPart(const char* target) {
    const char* slash = std::strrchr(target, '/');
    const char* last = slash != nullptr ? slash + 1 : target;
    return {last, strnlen(last, maxTargetLength)};
}

} // namespace

void makeNewFileName(char* name, const char* target, std::uint64_t& state) {
    TargetPart part = targetPart(target);
    char* at = name;
    *at++ = '.';
    std::memcpy(at, part.text, part.length);
    at += part.length;
    *at++ = '.';
    std::uint64_t bits = nextUnique(state);
    for (std::size_t i = 0; i < uniqueLength; ++i) {
        *at++ = alphabet[bits % alphabetSize];
        bits /= alphabetSize;
    }
    *at = '\0';
}

bool isNewFileName(const char* name, const char* target) {
    TargetPart part = targetPart(target);
    if (name[0] != '.' || std::strncmp(name + 1, part.text, part.length) != 0 ||
        name[1 + part.length] != '.' ||
        strnlen(name, maxNewFileNameLength + 1) != part.length + dotsLength + uniqueLength) {
        return false;
    }
    const char* unique = name + 1 + part.length + 1;
    for (std::size_t i = 0; i < uniqueLength; ++i) {
        if (std::memchr(alphabet, unique[i], alphabetSize) == nullptr) {
            return false;
        }
    }
    return true;
}
