// quipz-view: shows a display file as a caller with an ANSI terminal sees it
// on the board, or writes it in the codes of another kind of board.

#include "command/arguments.h"
#include "command/board_files.h"
#include "command/messages.h"
#include "command/named_file.h"
#include "command/quoting.h"
#include "command/whole_file_io.h"
#include "companions/view_console_host.h"
#include "displaycode/display_codes.h"
#include "export/display_export.h"
#include "export/sauce.h"
#include "host/file_identity.h"
#include "host/host_file.h"
#include "runtime/ascii_case.h"
#include "runtime/byte_string.h"
#include "screen/console.h"
#include "textfile/line_file.h"
#include "textmode/code_page_437.h"
#include "unicode/binary_sample.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::string_view usageHead =
    "Usage: quipz-view [OPTION]... [FILE]\n"
    "  or:  quipz-view --to FORMAT [-o OUTPUT] [OPTION]... [FILE]\n"
    "Show the display file FILE (QUIPZ.BBS by default) as a caller with an ANSI\n"
    "terminal sees it on the board: @CLS@ clears the screen, @xx@ sets the\n"
    "colours, @PAUSE@ waits for a key; 80 columns of code page 437.\n"
    "Or write the same picture for a board that reads other codes.\n"
    "\n"
    "  -n, --no-pause       do not wait for a key at @PAUSE@\n"
    "  -t, --to=FORMAT      write the file in FORMAT instead of showing it:\n";
constexpr std::string_view usageFormatIndent = "                         ";
constexpr std::size_t usageFormatNameWidth = 9;
constexpr std::string_view usageOutput =
    "  -o, --output=OUTPUT  replace OUTPUT whole with it, not standard output;\n"
    "                         - is standard output\n"
    "  -s, --no-sauce       leave out the SAUCE record of ";
constexpr std::string_view usageFragment = "  -f, --fragment       with ";
constexpr std::string_view usageFragmentEnd = ", only the element, for a board's own page\n";
constexpr std::string_view usageTail =
    "  -a, --ansi           the same as --to ansi\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Exit status: 0 when the file was shown or written, 1 when the output could\n"
    "not be written, 2 when the file cannot be read (or is binary, or larger\n"
    "than 1 MiB) or the command line is wrong.\n";

// The --help text, with a line for each format of the export and the
// formats that have a SAUCE record, from the table of formats.
std::string usageText() {
    std::string usage(usageHead);
    std::vector<const char*> withSauce;
    for (const ExportFormat& row : exportFormats()) {
        std::string name = row.name;
        name.resize(std::max(usageFormatNameWidth, name.size() + 1), ' ');
        usage += std::string(usageFormatIndent) + name + row.help + "\n";
        if (row.sauceFileType != 0) {
            withSauce.push_back(row.name);
        }
    }
    usage += usageOutput;
    for (std::size_t i = 0; i < withSauce.size(); ++i) {
        usage += i == 0 ? "" : i + 1 == withSauce.size() ? " and " : ", ";
        usage += withSauce[i];
    }
    usage += "\n";
    for (const ExportFormat& row : exportFormats()) {
        if (row.fragments) {
            usage += std::string(usageFragment) + row.name + std::string(usageFragmentEnd);
        }
    }
    usage += usageTail;
    return usage;
}

constexpr auto pausePrompt = cp437("Press a key to go on");

constexpr int statusStopped = 130; // 128 + SIGINT, as a shell reports Ctrl-C
// The view has no findings to tell: its status 1 means that what it showed
// or exported could not be written.
constexpr int statusNotWritten = 1;

// Reads the whole file by the run's own file services, up to the bound.
bool readDisplayFile(const NamedFile& file, std::vector<std::uint8_t>& bytes,
                     std::optional<HostFileIdentity>& identity) {
    WholeFile read = readWholeFile(file.entry);
    std::string shown = quotedName(shownAsFound(file));
    if (read.code != 0) {
        printError(shown + ": " + failureWords(file.entry, read.code, read.error));
        return false;
    }
    std::span<const std::uint8_t> sample(read.bytes.data(),
                                         std::min(read.bytes.size(), binarySampleSize));
    if (looksBinary(sample)) {
        printError(shown + ": a binary file, not a display file");
        return false;
    }
    if (read.tooLarge) {
        printError(shown + ": larger than " + maxWholeFileSizeText +
                   ", which no display file is: not shown");
        return false;
    }
    bytes = std::move(read.bytes);
    if (read.identified) {
        identity = read.identity;
    }
    return true;
}

// The prompt stands at the cursor, over what the row holds there, and goes
// again once a key is pressed: the screen is as it was before the pause.
bool pauseForKey() {
    VideoBuffer memory = consoleScreenMemory();
    ScreenPosition cursor = consoleCursor();
    std::uint8_t* row = memory.bytes + (cursor.row - 1) * rowBytes;
    std::size_t first = cursor.column - 1;
    std::size_t count = std::min(pausePrompt.size(), screenColumns - first);
    std::array<std::uint8_t, 2 * screenColumns> saved{};
    std::memcpy(saved.data(), row + 2 * first, 2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        row[2 * (first + i)] = pausePrompt[i];
        row[2 * (first + i) + 1] = consoleAttribute();
    }
    viewShow(cursor.row, cursor.column + count);
    bool goOn = viewWaitForKey();
    std::memcpy(row + 2 * first, saved.data(), 2 * count);
    viewShow();
    return goOn;
}

// Puts the file through the console, as the board sends it to a caller.
bool show(std::span<const std::uint8_t> bytes, bool pauses) {
    while (!bytes.empty()) {
        DisplayToken token = nextDisplayToken(bytes);
        switch (token.piece) {
        case DisplayPiece::text:
            // A bell or a backspace is drawn, not acted on: the board's own
            // codes alone act.
            consoleWriteGlyphs(bytes.first(token.length));
            break;
        case DisplayPiece::clearScreen:
            consoleClear();
            break;
        case DisplayPiece::colour:
            consoleSetAttribute(token.attribute);
            break;
        case DisplayPiece::pause:
            if (pauses && !pauseForKey()) {
                return false;
            }
            break;
        }
        bytes = bytes.subspan(token.length);
    }
    viewShow();
    return true;
}

// What the command line asks of an export.
struct ExportRequest {
    const ExportFormat* format;
    bool sauce;
    /// The date and the page's form, as the dialect takes them.
    ExportSettings settings;
    /// Whether a file is replaced, rather than standard output written.
    bool toFile;
    /// The file to replace.
    std::string output;
};

// By the host's own write, which stores the bytes as they are: no line end
// is changed on the way, on any system.
bool writeToStandardOutput(const std::vector<std::uint8_t>& bytes) {
    errno = 0;
    HostWrite wrote = hostWrite(hostStandardOutput(), bytes.data(), bytes.size());
    if (wrote.code != 0) {
        printError(std::string("standard output: ") + failureWords("", wrote.code, errno));
        return false;
    }
    return true;
}

// Whether `entry` of the current directory, opened as the host opens it,
// is the display file that was read, under any name or through a link: it
// is only ever read.
bool isTheDisplayFile(const std::string& entry,
                      const std::optional<HostFileIdentity>& displayFile) {
    std::optional<HostFileIdentity> output = identityOfEntry(entry);
    return displayFile && output && *output == *displayFile;
}

// Writes `bytes` to the output the request names, from the folder the names
// of the command line start in. Gives the status to end with.
int writeExport(const ExportRequest& request, const std::vector<std::uint8_t>& bytes,
                const std::optional<HostFileIdentity>& displayFile) {
    if (!request.toFile) {
        return writeToStandardOutput(bytes) ? statusClean : statusNotWritten;
    }
    if (!returnToStartFolder()) {
        return statusNotWritten;
    }
    NamedFile file;
    if (!enterFolderOf(request.output, file)) {
        return statusNotWritten;
    }
    std::string shown = quotedName(shownAsFound(file));
    if (isTheDisplayFile(file.entry, displayFile)) {
        printError(shown + ": the output is the display file itself, which is only ever read");
        return statusFailed;
    }
    if (isBoardFile(file.entry, quipFileName)) {
        printError(shown + ": the output is the folder's quip file, which a run reads and only "
                           "quipz-import writes");
        return statusFailed;
    }
    WholeFileWrite wrote = replaceWholeFile(file.entry, bytes);
    if (wrote.code != 0) {
        printError(shown + ": " + failureWords(file.entry, wrote.code, wrote.error));
        return statusNotWritten;
    }
    return statusClean;
}

// Reads what the command line asks of an export into `request`: a format,
// --ansi agreeing with it, an output only with a format, and the date of a
// SAUCE record or of a format that shows it, --fragment only with a format
// that has one. Gives false after printing why.
bool readExportRequest(bool ansi, bool toGiven, std::string to, bool outputGiven,
                       const std::string& output, bool noSauce, bool fragment,
                       ExportRequest& request) {
    if (ansi) {
        if (toGiven && !sameIgnoringCase(to.c_str(), "ansi")) {
            printUsageError("--ansi and --to " + quotedName(to) + " ask for two formats");
            return false;
        }
        to = "ansi";
    } else if (!toGiven) {
        printUsageError(std::string(outputGiven ? "--output"
                                    : noSauce   ? "--no-sauce"
                                                : "--fragment") +
                        " needs --to FORMAT: the view itself goes to the terminal");
        return false;
    }
    const ExportFormat* format = exportFormatNamed(to);
    if (format == nullptr) {
        printUsageError("unknown format " + quotedName(to, Quotes::always) + " (the formats are " +
                        exportFormatNames() + ")");
        return false;
    }
    if (outputGiven && output.empty()) {
        printUsageError("--output needs the name of a file, or - for standard output");
        return false;
    }
    if (fragment && !format->fragments) {
        printUsageError(std::string("--fragment is of a web page; ") + format->name + " has none");
        return false;
    }
    request.format = format;
    request.sauce = !noSauce && format->sauceFileType != 0;
    request.settings.fragment = fragment;
    request.toFile = outputGiven && output != "-";
    request.output = output;
    if ((request.sauce || format->dated) &&
        !sauceDate(std::getenv("SOURCE_DATE_EPOCH"), request.settings.date)) {
        printError("SOURCE_DATE_EPOCH is " +
                   quotedName(std::getenv("SOURCE_DATE_EPOCH"), Quotes::always) +
                   ", not a count of seconds since 1970 that ends before the year 10000");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    setProgramName("quipz-view");
    bool noPause = false;
    bool ansi = false;
    bool noSauce = false;
    bool toGiven = false;
    bool outputGiven = false;
    bool fragment = false;
    std::string to;
    std::string output;
    const CommandFlag flags[] = {{"no-pause", 'n', &noPause},
                                 {"ansi", 'a', &ansi},
                                 {"no-sauce", 's', &noSauce},
                                 {"fragment", 'f', &fragment}};
    const CommandOption options[] = {{"to", 't', &to, &toGiven},
                                     {"output", 'o', &output, &outputGiven}};
    std::string named;
    const std::string usage = usageText();
    int status =
        readCommandLine(argc, argv, {flags, usage.c_str(), "shown", "QUIPZ.BBS", options}, named);
    if (status != statusGoOn) {
        return status;
    }
    bool exporting = ansi || toGiven || outputGiven || noSauce || fragment;
    ExportRequest request{};
    if (exporting &&
        !readExportRequest(ansi, toGiven, to, outputGiven, output, noSauce, fragment, request)) {
        return statusFailed;
    }
    NamedFile file;
    std::vector<std::uint8_t> bytes;
    std::optional<HostFileIdentity> displayFile;
    if (!enterFolderOf(named, file) || !readDisplayFile(file, bytes, displayFile)) {
        return statusFailed;
    }
    if (exporting) {
        if (request.toFile) {
            discardUnfinishedAtEnd();
        }
        ExportedFile exported = exportDisplayFile(bytes, *request.format, request.settings);
        if (request.sauce) {
            appendSauceRecord(exported.bytes, request.format->sauceFileType, exported.rows,
                              request.settings.date);
        }
        return writeExport(request, exported.bytes, displayFile);
    }
    ViewTerminal view = viewOpen();
    consoleStart(view.rows, terminalSetUpAttribute);
    bool whole = show(bytes, !noPause && view.canPause);
    viewClose();
    if (viewOutputError() != 0) {
        printError(std::string("standard output: ") + std::strerror(viewOutputError()));
        return statusNotWritten;
    }
    return whole ? statusClean : statusStopped;
}
