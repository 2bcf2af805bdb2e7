// Gives arbitrary bytes to quipz-import's reading as a source, in pieces of
// arbitrary sizes, under reading rules the input picks. Whatever the bytes,
// the day's file must be 100 lines ended by CR LF, each of 1 to 80 bytes
// (but a one-liner's empty punch line, under its setup) with no control
// byte and no 0xFF, within the width asked for, and one in
// which quipz-check finds nothing (but the lines wider than the caller's
// row, where a width of more than 70 asks for them); or there is no usable
// quip. Any other fault is caught by the sanitizers.
#include "collection/day_order.h"
#include "collection/quip_collection.h"
#include "displaycode/display_codes.h"
#include "quipcheck/quip_reading.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <unistd.h>

namespace {

void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "import_fuzz: %s\n", what);
        std::abort();
    }
}

void checkDayFile(const std::string& file, unsigned width) {
    std::size_t lines = 0;
    std::size_t at = 0;
    bool emptySetup = false;
    for (std::size_t end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2) {
        std::span<const std::uint8_t> line(reinterpret_cast<const std::uint8_t*>(file.data()) + at,
                                           end - at);
        bool setup = lines % 2 == 0;
        check(!line.empty() || (!setup && !emptySetup), "an empty setup line");
        emptySetup = setup && line.empty();
        check(line.size() <= 80, "a line over 80 bytes");
        check(shownColumns(line) <= width, "a line wider than asked for");
        for (std::uint8_t byte : line) {
            check(byte >= 0x20 && byte != 0x7F && byte != 0xFF, "a control byte or 0xFF");
        }
        ++lines;
    }
    check(at == file.size(), "the file does not end with a line end");
    check(lines == 100, "not 100 lines");
}

// The day's file lives in a folder of its own, made once and removed at
// the end of the run.
std::string folder;

void removeFolder() {
    std::remove((folder + "/QUIPZ.TXT").c_str());
    rmdir(folder.c_str());
}

void checkAsQuipFile(const std::string& file, unsigned width) {
    static bool entered = [] {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern =
            std::string(temporary != nullptr ? temporary : "/tmp") + "/quipz-import-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
            return false;
        }
        folder = pattern;
        std::atexit(removeFolder);
        return true;
    }();
    check(entered, "no folder for the day's file");
    FILE* out = std::fopen("QUIPZ.TXT", "wb");
    check(out != nullptr && std::fwrite(file.data(), 1, file.size(), out) == file.size() &&
              std::fclose(out) == 0,
          "cannot write the day's file");
    QuipReading result = readQuipFile("QUIPZ.TXT");
    check(result.state == QuipFileState::read, "quipz-check cannot read it");
    for (const QuipFinding& finding : result.findings) {
        check(finding.kind == QuipFindingKind::wideLine && width > 70 && finding.count <= width,
              "quipz-check finds something in it");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    // The first bytes pick the rules, the size of the pieces and the day.
    ReadingRules rules;
    if (data[0] % 4 != 0) {
        rules.format = static_cast<CollectionFormat>(data[0] % 4 - 1);
    }
    if (data[0] / 4 % 4 != 0) {
        rules.encoding = static_cast<TextEncoding>(data[0] / 4 % 4 - 1);
    }
    rules.width = leastWidth + data[1] % greatestWidth;
    std::size_t piece = 1 + data[2] % 64;
    std::int64_t day = static_cast<std::int64_t>(data[2]) * 37 - 2000;
    std::span<const std::uint8_t> source(data + 3, size - 3);

    QuipCollection collection(rules, data[0] >= 128);
    collection.beginSource("fuzz");
    for (std::size_t at = 0; at < source.size() && !collection.textEnded(); at += piece) {
        collection.feed(source.subspan(at, std::min(piece, source.size() - at)));
    }
    SourceSummary summary = collection.endSource();
    check(summary.usable == collection.quips().size(), "usable quips miscounted");
    check(summary.usable <= summary.entries, "more usable quips than entries");
    check(summary.laidOut <= summary.usable, "more quips laid out than usable");
    if (collection.quips().empty()) {
        return 0;
    }
    std::vector<std::size_t> order = drawOrder(collection.quips(), defaultSeed);
    std::string file = dayFile(collection.quips(), order, day);
    checkDayFile(file, rules.width);
    checkAsQuipFile(file, rules.width);
    return 0;
}
