// quipz-check: tells what a run of quipz will make of a quip file, before
// the board's callers see it.

#include "companions/companion.h"
#include "companions/quip_check.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* usage =
    "Usage: quipz-check [OPTION]... [FILE]\n"
    "Check the quip file FILE (QUIPZ.TXT by default) for what a run of quipz\n"
    "reads differently from what was meant: Unix line ends, missing or unused\n"
    "lines, long lines, a Ctrl-Z, empty lines, UTF-8 text, control bytes and\n"
    "malformed colour codes. The file is read as quipz reads it, never written.\n"
    "\n"
    "  -q, --quiet    print nothing; only the exit status tells\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the file gives 50 full quips with nothing to warn\n"
    "about, 1 when there are warnings, 2 when the file cannot be read.\n";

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
    QuipCheck check = checkQuipFile(file.entry, shown);
    if (check.code != 0) {
        if (!quiet) {
            char run[64];
            std::snprintf(run, sizeof run, " (a run of quipz ends with Runtime error %03u)",
                          check.code);
            printError(shown + ": " + check.failure + run);
        }
        return statusCannotRead;
    }
    if (check.changed) {
        if (!quiet) {
            printError(shown + ": changed while it was read; check it again");
        }
        return statusCannotRead;
    }
    if (check.binary) {
        if (!quiet) {
            printError(shown + ": a binary file, not a quip file of text lines");
        }
        return statusCannotRead;
    }
    if (!quiet) {
        for (const Finding& finding : check.findings) {
            std::fprintf(stderr, "%s:%llu: %s\n", shown.c_str(),
                         static_cast<unsigned long long>(finding.line), finding.message.c_str());
        }
    }
    return check.findings.empty() ? statusClean : statusWarnings;
}
