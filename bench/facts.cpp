// Writes the program's own figures that bench/run checks against to the shell
// file named by its argument, so that bench/run sources them rather than
// reading them out of the headers. Run by the build (see CMakeLists.txt).
#include "textfile/line_file.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_facts FILE\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "# Written by the build: the program's figures for bench/run.\n");
    std::fprintf(out, "lineFileBufferSize=%zu\n", lineFileBufferSize);
    return std::fclose(out) == 0 ? 0 : 1;
}
