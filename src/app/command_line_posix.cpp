// The command line on Linux: "--help" alone asks for help, and the usage
// sends the sysop to the manual page.

#include "app/command_line.h"

namespace {

constexpr auto usage = joined(
    usageHead, cp437("  --help     show this text and touch no file\n"
                     "  --version  show the version and touch no file\n"
                     "\n"
                     "See quipz(1) for the quip file, the exit statuses and the error codes.\n"));

} // namespace

bool isSystemHelpWord(const char*) {
    return false;
}

std::span<const std::uint8_t> usageText() {
    return usage;
}
