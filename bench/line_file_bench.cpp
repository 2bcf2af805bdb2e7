// Micro-benchmarks of readLine, so that a slower line reader shows on its own.
// Each reads a real file in a scratch directory, which the page cache holds
// after the first pass: what is measured is the reader and its system calls.
#include "runtime/io_status.h"
#include "textfile/line_file.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* fileName = "BENCH.TXT";

// A scratch directory for the whole run, removed at exit. LineFile takes a
// short name relative to the current directory, so the run works inside it.
struct Scratch {
    std::string path;
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quipz-bench-XXXXXX";
        if (mkdtemp(path.data()) == nullptr || chdir(path.c_str()) != 0) {
            std::perror("scratch directory");
            std::exit(1);
        }
    }
    ~Scratch() {
        std::remove(fileName);
        if (chdir("/") == 0) {
            rmdir(path.c_str());
        }
    }
};

Scratch& scratch() {
    static Scratch instance;
    return instance;
}

void writeBenchFile(const std::string& bytes) {
    scratch();
    FILE* out = std::fopen(fileName, "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        std::perror(fileName);
        std::exit(1);
    }
}

// Static, as in the program: a LineFile carries a large buffer.
LineFile benchFile;

// Opens the file, reads `lines` lines of up to 80 bytes and closes it again.
void readLines(benchmark::State& state, int lines) {
    for (auto _ : state) {
        bindName(benchFile, fileName);
        openForReading(benchFile);
        for (int i = 0; i < lines; ++i) {
            LineText line = readLine(benchFile, maxLineLength);
            benchmark::DoNotOptimize(line);
        }
        close(benchFile);
        if (pendingIoCode() != 0) {
            state.SkipWithError("a file operation failed");
            clearPendingIoCode();
            break;
        }
    }
}

std::string repeated(const std::string& line, std::size_t times) {
    std::string bytes;
    bytes.reserve(line.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        bytes += line;
    }
    return bytes;
}

// A whole quip file: 100 lines of 78 bytes and CR LF, all of them read.
void BM_ReadLine_QuipFile(benchmark::State& state) {
    writeBenchFile(repeated(std::string(78, 'q') + "\r\n", 100));
    readLines(state, 100);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ReadLine_QuipFile);

// One line with no carriage return at all: the first read takes 80 bytes and
// then skips through the whole file. Bytes per second is the skip's speed.
void BM_ReadLine_NoLineEnd(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0));
    writeBenchFile(std::string(size, 'x'));
    readLines(state, 1);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadLine_NoLineEnd)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(64 << 20)
    ->Unit(benchmark::kMicrosecond);

// Lines ending with LF only: a LF ends nothing, so this too is one long line.
void BM_ReadLine_LineFeedsOnly(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0));
    writeBenchFile(repeated(std::string(79, 'l') + "\n", size / 80));
    readLines(state, 1);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadLine_LineFeedsOnly)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// Over-long lines: 80 bytes taken of each, the rest skipped to the line end.
void BM_ReadLine_LongLines(benchmark::State& state) {
    auto length = static_cast<std::size_t>(state.range(0));
    writeBenchFile(repeated(std::string(length, 'w') + "\r\n", 100));
    readLines(state, 100);
    state.SetBytesProcessed(state.iterations() * state.range(0) * 100);
}
BENCHMARK(BM_ReadLine_LongLines)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

} // namespace
