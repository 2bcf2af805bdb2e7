/*
 * Counts NUL bytes: a 4096-byte sample needs 8, a short one 4.
 */
#include "unicode/binary_sample.h"

#include <algorithm>

bool looksBinary(std::span<const std::uint8_t> sample) {
    std::size_t nuls = static_cast<std::size_t>(std::count(sample.begin(), sample.end(), 0));
    return nuls >= 4 && nuls * 512 >= sample.size();
}
