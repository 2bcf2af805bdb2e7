// Expands arbitrary streams at arbitrary destinations and lengths into an
// 80 x 25 screen with guard bytes on both sides. A guard that changes is a
// write outside the screen, and stops the run; a read past the length, or
// any other fault, is caught by the sanitizers.
//
// An input is the destination (2 bytes, low byte first), the length
// (2 bytes, low byte first; more than the stream holds means all of it),
// then the stream.
#include "screen/crunched_image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr std::size_t screenBytes = 25 * rowBytes;
constexpr std::size_t guardBytes = 512;
constexpr std::uint8_t guardValue = 0xA5;
constexpr std::size_t headerBytes = 4;

struct Guarded {
    std::array<std::uint8_t, guardBytes> before;
    std::array<std::uint8_t, screenBytes> screen;
    std::array<std::uint8_t, guardBytes> after;
};

bool intact(const std::array<std::uint8_t, guardBytes>& guard) {
    return std::all_of(guard.begin(), guard.end(), [](std::uint8_t b) { return b == guardValue; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < headerBytes) {
        return 0;
    }
    const auto destination = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    const std::size_t requested = static_cast<std::size_t>(data[2] | data[3] << 8);
    const std::size_t length = std::min(requested, size - headerBytes);

    // Exactly `length` bytes in a block of their own: one byte more read is a
    // heap overflow that AddressSanitizer reports.
    std::unique_ptr<std::uint8_t[]> stream;
    if (length > 0) {
        stream = std::make_unique<std::uint8_t[]>(length);
        std::copy_n(data + headerBytes, length, stream.get());
    }

    auto memory = std::make_unique<Guarded>();
    memory->before.fill(guardValue);
    memory->after.fill(guardValue);
    memory->screen.fill(0);

    expandCrunchedImage(stream.get(), destination, static_cast<std::uint16_t>(length),
                        VideoBuffer{memory->screen.data(), memory->screen.size()});

    if (!intact(memory->before) || !intact(memory->after)) {
        __builtin_trap();
    }
    return 0;
}
