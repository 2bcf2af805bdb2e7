// quipz-view: shows a display file as a caller with an ANSI terminal sees it
// on the board, or writes it as an ANSI art file.

#include "companions/ansi_art.h"
#include "companions/companion.h"
#include "companions/display_codes.h"
#include "companions/quoting.h"
#include "companions/view_console_host.h"
#include "companions/whole_file.h"
#include "runtime/byte_string.h"
#include "runtime/posix_io.h"
#include "screen/console.h"
#include "textmode/code_page_437.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* usage =
    "Usage: quipz-view [OPTION]... [FILE]\n"
    "Show the display file FILE (QUIPZ.BBS by default) as a caller with an ANSI\n"
    "terminal sees it on the board: @CLS@ clears the screen, @xx@ sets the\n"
    "colours, @PAUSE@ waits for a key; 80 columns of code page 437.\n"
    "\n"
    "  -n, --no-pause  do not wait for a key at @PAUSE@\n"
    "  -a, --ansi      write the file as ANSI art to standard output instead\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and exit\n"
    "\n"
    "Exit status: 0 when the file was shown, 1 when standard output could not\n"
    "be written, 2 when the file cannot be read (or is binary, or larger than\n"
    "1 MiB).\n";

constexpr auto pausePrompt = cp437("Press a key to go on");

constexpr int statusStopped = 130; // 128 + SIGINT, as a shell reports Ctrl-C

// Reads the whole file by the run's own file services, up to the bound.
bool readDisplayFile(const NamedFile& file, std::vector<std::uint8_t>& bytes) {
    WholeFile read = readWholeFile(file.entry);
    std::string shown = quotedName(shownAsFound(file));
    if (read.code != 0) {
        printError(shown + ": " + describeFailure(file.entry, read.error));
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

bool writeAll(const std::vector<std::uint8_t>& bytes) {
    StoreResult stored = storeAll(STDOUT_FILENO, bytes.data(), bytes.size());
    if (stored.stored < bytes.size()) {
        printError(std::string("standard output: ") +
                   std::strerror(stored.error != 0 ? stored.error : EIO));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    setProgramName("quipz-view");
    bool noPause = false;
    bool ansi = false;
    const CommandFlag flags[] = {{"no-pause", 'n', &noPause}, {"ansi", 'a', &ansi}};
    std::string named;
    int status = readCommandLine(argc, argv, {flags, usage, "shown", "QUIPZ.BBS"}, named);
    if (status != statusGoOn) {
        return status;
    }
    NamedFile file;
    std::vector<std::uint8_t> bytes;
    if (!enterFolderOf(named, file) || !readDisplayFile(file, bytes)) {
        return statusCannotRead;
    }
    if (ansi) {
        return writeAll(ansiArtOf(bytes)) ? statusClean : statusWarnings;
    }
    ViewTerminal view = viewOpen();
    consoleStart(view.rows, terminalSetUpAttribute);
    bool whole = show(bytes, !noPause && view.canPause);
    viewClose();
    if (viewOutputError() != 0) {
        printError(std::string("standard output: ") + std::strerror(viewOutputError()));
        return statusWarnings;
    }
    return whole ? statusClean : statusStopped;
}
