// The host's file in memory: what a companion reads bytes of a pipe again
// from, on every host.
#include "host/memory_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> readAll(HostFile file) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t piece[4096];
    for (;;) {
        HostRead got = hostRead(file, piece, sizeof piece);
        EXPECT_EQ(got.code, 0);
        if (got.code != 0 || got.count == 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), piece, piece + got.count);
    }
}

// Empty, one byte, and more than any one read takes, every byte value in it.
TEST(MemoryFile, HoldsItsBytesFromItsStartAndReadsAgain) {
    std::vector<std::uint8_t> large(300000);
    for (std::size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    const std::vector<std::uint8_t> cases[] = {{}, {0x1A}, large};
    for (const std::vector<std::uint8_t>& bytes : cases) {
        HostOpen opened = hostMemoryFile(bytes);
        ASSERT_EQ(opened.code, 0) << bytes.size();
        EXPECT_TRUE(hostReadsAgain(opened.file)) << bytes.size();
        EXPECT_EQ(readAll(opened.file), bytes) << bytes.size();
        EXPECT_EQ(hostClose(opened.file), 0);
    }
}

} // namespace
