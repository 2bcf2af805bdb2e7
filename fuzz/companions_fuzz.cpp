// Gives arbitrary bytes to the companions as a display file and as a quip
// file. The display codes must cover the input exactly, token by token; the
// check must read any file without a failure, and give its findings in the
// order of their lines. Any other fault is caught by the sanitizers.
#include "companions/ansi_art.h"
#include "companions/display_codes.h"
#include "companions/quip_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "companions_fuzz: %s\n", what);
        std::abort();
    }
}

void scanDisplayCodes(std::span<const std::uint8_t> bytes) {
    for (std::span<const std::uint8_t> rest = bytes; !rest.empty();) {
        DisplayToken token = nextDisplayToken(rest);
        check(token.length >= 1 && token.length <= rest.size(), "a token outside the input");
        check(!startsMalformedColourCode(rest) || token.piece == DisplayPiece::text,
              "a malformed colour code taken as a code");
        rest = rest.subspan(token.length);
    }
    std::vector<std::uint8_t> ansi = ansiArtOf(bytes);
    check(ansi.size() >= 4, "no colour reset at the end of the ANSI art");
}

// The quip file lives in a folder of its own, made once and removed at the
// end of the run.
std::string folder;

void removeFolder() {
    std::remove((folder + "/QUIPZ.TXT").c_str());
    rmdir(folder.c_str());
}

void checkAsQuipFile(std::span<const std::uint8_t> bytes) {
    static bool entered = [] {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary != nullptr ? temporary : "/tmp") +
                              "/quipz-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
            return false;
        }
        folder = pattern;
        std::atexit(removeFolder);
        return true;
    }();
    check(entered, "no folder for the quip file");
    FILE* file = std::fopen("QUIPZ.TXT", "wb");
    check(file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
              std::fclose(file) == 0,
          "cannot write the quip file");
    QuipCheck result = checkQuipFile("QUIPZ.TXT", "QUIPZ.TXT");
    check(result.code == 0 && !result.changed, "a readable file was not read");
    for (std::size_t i = 0; i < result.findings.size(); ++i) {
        check(result.findings[i].line >= 1, "a finding before line 1");
        check(i == 0 || result.findings[i - 1].line <= result.findings[i].line,
              "findings out of the order of their lines");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    scanDisplayCodes(bytes);
    checkAsQuipFile(bytes);
    return 0;
}
