// quipz-check: tells what a run of quipz will make of a quip file, before
// the board's callers see it.

#include "command/arguments.h"
#include "command/board_files.h"
#include "command/messages.h"
#include "command/named_file.h"
#include "command/quoting.h"
#include "host/host_file.h"
#include "quipcheck/finding_messages.h"
#include "runtime/ascii_case.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* usage =
    "Usage: quipz-check [OPTION]... [FILE]\n"
    "Check the quip file FILE (QUIPZ.TXT by default) for what a run of quipz\n"
    "reads differently from what was meant: Unix line ends, missing or unused\n"
    "lines, long and wide lines, a Ctrl-Z, empty lines, UTF-8 text, control\n"
    "bytes such as escapes and bells, malformed colour codes, codes a board may\n"
    "run, and collections to import instead. The file is read as quipz reads\n"
    "it, never written. FILE - is standard input.\n"
    "\n"
    "  -q, --quiet    print nothing; only the exit status tells\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the file gives 50 full quips with nothing to warn\n"
    "about, 1 when there are warnings, 2 when the file cannot be read (or is\n"
    "binary, or larger than 1 MiB).\n";

constexpr const char* standardInputName = "(standard input)";

// Where the file named comes from, once its folder is entered; the folder
// the check started in is the display folder where a run reads its quip
// file.
QuipFilePlace placeOf(const NamedFile& file) {
    if (sameIgnoringCase(entryAsFound(file.entry).c_str(), quipFileName)) {
        return QuipFilePlace::quipFile;
    }
    bool inStart = file.folder.empty() || hostInStartFolder();
    return inStart ? QuipFilePlace::displayFolder : QuipFilePlace::elsewhere;
}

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
    QuipReading reading;
    // What the messages call the file, and what the commands in them name.
    std::string shown = standardInputName;
    std::string commandName = "-";
    QuipFilePlace place = QuipFilePlace::standardInput;
    std::string entry;
    if (named == "-") {
        reading = readQuipInput();
    } else {
        NamedFile file;
        if (!enterFolderOf(named, file)) {
            return statusFailed;
        }
        // Commands in the findings name the file as the folder holds it.
        commandName = shownAsFound(file);
        shown = quotedName(commandName);
        place = placeOf(file);
        entry = file.entry;
        reading = readQuipFile(file.entry);
    }
    if (reading.state != QuipFileState::read) {
        // A run never reads standard input: no code of a run's to name.
        bool inputFailed =
            place == QuipFilePlace::standardInput && reading.state == QuipFileState::cannotRead;
        if (!quiet) {
            printError(shown + ": " +
                       (inputFailed ? std::strerror(reading.error != 0 ? reading.error : EIO)
                                    : notJudgedMessage(reading, entry, commandName)));
        }
        return statusFailed;
    }
    if (!quiet) {
        for (const QuipFinding& finding : reading.findings) {
            writeText(stderr, shown + ":" + std::to_string(finding.line) + ": " +
                                  findingMessage(finding, commandName, place) + "\n");
        }
    }
    return reading.findings.empty() ? statusClean : statusFindings;
}
