// quipz-check: tells what a run of quipz will make of a quip file, before
// the board's callers see it.

#include "companions/companion.h"
#include "companions/quip_check.h"
#include "companions/quoting.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* usage =
    "Usage: quipz-check [OPTION]... [FILE]\n"
    "Check the quip file FILE (QUIPZ.TXT by default) for what a run of quipz\n"
    "reads differently from what was meant: Unix line ends, missing or unused\n"
    "lines, long lines, a Ctrl-Z, empty lines, UTF-8 text, control bytes such\n"
    "as escapes and bells, and malformed colour codes. The file is read as\n"
    "quipz reads it, never written.\n"
    "\n"
    "  -q, --quiet    print nothing; only the exit status tells\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the file gives 50 full quips with nothing to warn\n"
    "about, 1 when there are warnings, 2 when the file cannot be read (or is\n"
    "binary, or larger than 1 MiB).\n";

} // namespace

int main(int argc, char** argv) {
    setProgramName("quipz-check");
    bool quiet = false;
    const CommandFlag flags[] = {{"quiet", 'q', &quiet}};
    std::string named;
    int status = readCommandLine(argc, argv, {flags, usage, "checked", "QUIPZ.TXT"}, named);
    if (status != statusGoOn) {
        return status;
    }
    NamedFile file;
    if (!enterFolderOf(named, file)) {
        return statusCannotRead;
    }
    // Commands in the findings name the file as the folder holds it.
    std::string shown = shownAsFound(file);
    QuipReading reading = readQuipFile(file.entry);
    if (reading.state != QuipFileState::read) {
        if (!quiet) {
            printError(quotedName(shown) + ": " + notJudgedMessage(reading, file.entry));
        }
        return statusCannotRead;
    }
    if (!quiet) {
        for (const QuipFinding& finding : reading.findings) {
            std::fprintf(stderr, "%s:%llu: %s\n", quotedName(shown).c_str(),
                         static_cast<unsigned long long>(finding.line),
                         findingMessage(finding, shown).c_str());
        }
    }
    return reading.findings.empty() ? statusClean : statusWarnings;
}
