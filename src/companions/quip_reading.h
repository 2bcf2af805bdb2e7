// What quipz-check finds in a quip file, as data: the file read by the
// run's own reading code (LineFile) and, for what the lines do not tell, by
// its bytes; each finding with its line and its numbers, and no words. The
// messages are quip_check.h's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class QuipFileState : std::uint8_t {
    read,       ///< the findings tell what a run makes of the file
    cannotRead, ///< the open or a read failed (QuipReading's code and error)
    binary,     ///< a binary file, not a quip file of text lines
    tooLarge,   ///< more than maxWholeFileSize bytes: not read further
    changed,    ///< the file gave other bytes the second time it was read, as a
                ///< pipe or a file being written does: nothing found would hold
};

enum class QuipFindingKind : std::uint8_t {
    unixLineEnds,        ///< line feeds and no carriage return: a run reads one line
    loneLineFeed,        ///< a line feed inside the line, with no carriage return before it
    unusedLines,         ///< lines with text after line 100
    emptyFile,           ///< no line at all
    shortFile,           ///< fewer than 100 lines
    ctrlZ,               ///< a Ctrl-Z hides bytes behind it from a run
    emptyLine,           ///< an empty setup or punch line
    longLine,            ///< a line longer than a run takes
    utf8Text,            ///< UTF-8 characters in what a run takes
    controlBytes,        ///< control bytes in what a run takes
    malformedColourCode, ///< "@", two visible bytes, "@", and no colour code
};

/// One finding. What each number means depends on the kind; a number that
/// does not apply is 0.
struct QuipFinding {
    QuipFindingKind kind;
    /// The line it is about, from 1; for a short file the first missing line,
    /// for unused lines line 101.
    std::uint64_t line = 0;
    /// From 1, of the first byte it is about: the line feed, the first UTF-8
    /// character, the first control byte, the code.
    std::uint64_t column = 0;
    /// unusedLines: the last line with text. shortFile: the lines there are.
    /// ctrlZ: the bytes behind it, Ctrl-Zs left out. longLine: the line's
    /// length without its line end.
    std::uint64_t count = 0;
    /// loneLineFeed, utf8Text, controlBytes: how many more there are in the
    /// line after the first.
    std::uint64_t more = 0;
    /// shortFile: the first quip (1-50) that comes out with an empty line.
    /// emptyLine: the quip whose line it is.
    unsigned quip = 0;
    /// shortFile, emptyLine: the share of a run's draws (0 to 1) that give a
    /// quip with the empty line.
    double share = 0;
    /// controlBytes: the first control byte, and the columns of the first
    /// escape (ESC) and of the first bell (BEL), 0 where there is none.
    std::uint8_t byte = 0;
    std::uint64_t escapeColumn = 0;
    std::uint64_t bellColumn = 0;
    /// The file's bytes it shows. ctrlZ: the first words behind it, up to a
    /// line end. longLine: the part that is cut, its first 80 bytes at most.
    /// utf8Text: the first character. malformedColourCode: the code.
    std::vector<std::uint8_t> excerpt = {};
};

struct QuipReading {
    QuipFileState state = QuipFileState::read;
    /// cannotRead: the code a run would report, and the errno value.
    std::uint8_t code = 0;
    int error = 0;
    /// read: in the order of their lines.
    std::vector<QuipFinding> findings;
};

/// Reads the quip file `entry` of the current directory, found and read as a
/// run finds and reads it, and tells what a run makes of it. The file is
/// only read.
QuipReading readQuipFile(const std::string& entry);
