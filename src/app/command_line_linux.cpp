// The command line on Linux: "--help" alone asks for help, and the usage
// sends the sysop to the manual page.

#include "app/command_line.h"

#include "runtime/byte_string.h"

namespace {

constexpr auto usage =
    cp437("Usage: quipz [--help | --version]\n"
          "\n"
          "Run in the board's display folder, quipz picks one quip at random\n"
          "from QUIPZ.TXT and writes the display file QUIPZ.BBS. It takes no\n"
          "option: any other argument is ignored and the run goes ahead.\n"
          "\n"
          "  --help     show this text and touch no file\n"
          "  --version  show the version and touch no file\n"
          "\n"
          "See quipz(1) for the quip file, the exit statuses and the error codes.\n");

} // namespace

bool isSystemHelpWord(const char*) {
    return false;
}

std::span<const std::uint8_t> usageText() {
    return usage;
}
