// Micro-benchmarks of the crunched-image expander over whole screens, so that
// a slower expander shows on its own.
#include "screen/crunched_image.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using crunchedCode::blankRun;
using crunchedCode::blink;
using crunchedCode::characterRun;
using crunchedCode::nextLine;
constexpr int rows = 25;

// An 80 x 25 screen of literals, with a colour change at the start of each
// row: the expander's commonest byte, one cell per byte.
std::vector<std::uint8_t> literalScreen() {
    std::vector<std::uint8_t> stream;
    for (int row = 0; row < rows; ++row) {
        stream.push_back(static_cast<std::uint8_t>(row % 16));       // foreground
        stream.push_back(static_cast<std::uint8_t>(0x10 + row % 8)); // background
        for (int column = 0; column < 80; ++column) {
            stream.push_back(static_cast<std::uint8_t>(0x20 + (row * 80 + column) % 0xE0));
        }
        stream.push_back(nextLine);
    }
    return stream;
}

// An 80 x 25 screen drawn with runs: a framed box on every row, as a banner is.
std::vector<std::uint8_t> runScreen() {
    std::vector<std::uint8_t> stream = {0x0F, 0x11};
    for (int row = 0; row < rows; ++row) {
        stream.insert(stream.end(), {0xBA, blankRun, 35, blink, characterRun, 5, 0xFE, blink,
                                     blankRun, 35, 0xBA, nextLine});
    }
    return stream;
}

void expand(benchmark::State& state, const std::vector<std::uint8_t>& stream) {
    static std::uint8_t screen[rows * 160];
    VideoBuffer target{screen, sizeof screen};
    for (auto _ : state) {
        expandCrunchedImage(stream.data(), 0, static_cast<std::uint16_t>(stream.size()), target);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
    state.SetItemsProcessed(state.iterations() * rows * 80); // cells
}

void BM_Expand_LiteralScreen(benchmark::State& state) {
    expand(state, literalScreen());
}
BENCHMARK(BM_Expand_LiteralScreen);

void BM_Expand_RunScreen(benchmark::State& state) {
    expand(state, runScreen());
}
BENCHMARK(BM_Expand_RunScreen);

} // namespace
