// Gives arbitrary bytes to the companions as a display file and as a quip
// file. The display codes must cover the input exactly, token by token; the
// check must read any file without a failure, give its findings in the
// order of their lines, and word them with no byte that a terminal acts
// on. Any other fault is caught by the sanitizers.
#include "companions/display_codes.h"
#include "companions/display_export.h"
#include "companions/quip_check.h"
#include "companions/quoting.h"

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

// No C0 control, DEL or C1 control (as a byte, or as UTF-8), nor a byte of
// no UTF-8 character.
void checkShowable(const std::string& message) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data());
    for (std::size_t at = 0; at < message.size(); ++at) {
        check(bytes[at] >= 0x20 && bytes[at] != 0x7F, "a control byte in a message");
        if (bytes[at] >= 0x80) {
            std::size_t length = utf8SequenceLength(bytes + at, message.size() - at);
            check(length != 0, "a byte of no UTF-8 character in a message");
            check(!(bytes[at] == 0xC2 && bytes[at + 1] < 0xA0), "a C1 control in a message");
            at += length - 1;
        }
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
    std::vector<std::uint8_t> ansi = exportDisplayFile(bytes, ExportFormat::ansi).bytes;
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
        std::string pattern =
            std::string(temporary != nullptr ? temporary : "/tmp") + "/quipz-fuzz-XXXXXX";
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
    QuipReading result = readQuipFile("QUIPZ.TXT");
    check(result.state == QuipFileState::read || result.state == QuipFileState::binary,
          "a readable file was not read");
    for (std::size_t i = 0; i < result.findings.size(); ++i) {
        check(result.findings[i].line >= 1, "a finding before line 1");
        check(i == 0 || result.findings[i - 1].line <= result.findings[i].line,
              "findings out of the order of their lines");
        checkShowable(findingMessage(result.findings[i], "QUIPZ.TXT"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    scanDisplayCodes(bytes);
    checkAsQuipFile(bytes);
    return 0;
}
