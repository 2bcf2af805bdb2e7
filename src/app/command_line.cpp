#include "app/command_line.h"

#include "host/host_file.h"
#include "runtime/byte_string.h"
#include "runtime/process.h"
#include "runtime/version.h"

#include <cstring>

namespace {

constexpr auto version = cp437("quipz " QUIPZ_VERSION "\n");

bool is(const char* argument, const char* word) {
    return std::strcmp(argument, word) == 0;
}

} // namespace

Request requestOf(int argc, const char* const* argv) {
    if (argc != 2) {
        return Request::run;
    }
    if (is(argv[1], "--help") || isSystemHelpWord(argv[1])) {
        return Request::usage;
    }
    if (is(argv[1], "--version")) {
        return Request::version;
    }
    return Request::run;
}

std::span<const std::uint8_t> answerText(Request request) {
    if (request == Request::version) {
        return version;
    }
    return usageText();
}

void answerRequest(Request request) {
    // Asked for text, a caller who cannot get it (standard output on a full
    // disk, or closed) must not see success: the status tells why, as a
    // failed run's would. There is nowhere to write a report.
    std::span<const std::uint8_t> text = answerText(request);
    HostWrite written = hostWrite(hostStandardOutput(), text.data(), text.size());
    endProcess(written.code);
}
