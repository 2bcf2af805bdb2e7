// The command line on Windows: "/?" alone asks for help as "--help" does,
// the way of Windows' own commands, and the usage sends the sysop to the
// README beside the program, since Windows has no manual pages to look up.

#include "app/command_line.h"

#include <cstring>

namespace {

constexpr auto usage = joined(
    usageHead, cp437("  --help, /?  show this text and touch no file\n"
                     "  --version   show the version and touch no file\n"
                     "\n"
                     "See README.TXT, in the folder of quipz.exe, for the quip file, the exit\n"
                     "codes and the error codes, and quipz.1.txt there for the whole manual.\n"));

} // namespace

bool isSystemHelpWord(const char* argument) {
    return std::strcmp(argument, "/?") == 0;
}

std::span<const std::uint8_t> usageText() {
    return usage;
}
