// What quipz-check finds in a quip file, as data: the file read by the
// run's own reading code (LineFile) and, for what the lines do not tell, by
// its bytes; each finding with its line and its numbers, and no words. The
// messages are finding_messages.h's.
#pragma once

#include "collection/quip_collection.h"

#include <cstdint>
#include <string>
#include <vector>

enum class QuipFileState : std::uint8_t {
    read,          ///< the findings tell what a run makes of the file
    cannotRead,    ///< the open or a read failed (QuipReading's code and error)
    binary,        ///< a binary file, not a quip file of text lines
    utf16,         ///< UTF-16 text, which a run reads as bytes, every other one a NUL
    utf16Unmarked, ///< the same without a byte-order mark (readsAsUnmarkedUtf16)
    tooLarge,      ///< more than maxWholeFileSize bytes: not read further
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
    collection,          ///< a fortune file or a file of paragraphs, not a quip file
    wideLine,            ///< a line whose end shows on a row of its own
    boardCode,           ///< a code that a board may run (firstBoardCode())
    otherCodePage,       ///< text of another 8-bit code page (judgedEncoding())
    byteOrderMark,       ///< a UTF-8 byte-order mark at the start, shown as text
};

/// One finding. What each number means depends on the kind; a number that
/// does not apply is 0.
struct QuipFinding {
    QuipFindingKind kind;
    /// The line it is about, from 1; for a short file the first missing line,
    /// for unused lines line 101. In a file with Unix line ends, which a run
    /// reads as one line, the findings of a line's own text are of the lines
    /// as they read once the line ends are fixed, line feeds ending them.
    std::uint64_t line = 0;
    /// From 1, of the first byte it is about: the line feed, the first UTF-8
    /// character, the first control byte, the code, the first character on
    /// the row of its own.
    std::uint64_t column = 0;
    /// unusedLines: the last line with text. shortFile: the lines there are.
    /// ctrlZ: the bytes behind it, Ctrl-Zs left out. longLine: the line's
    /// length without its line end. wideLine: the columns of what a run takes.
    std::uint64_t count = 0;
    /// loneLineFeed, utf8Text, controlBytes, boardCode: how many more there
    /// are in the line after the first.
    std::uint64_t more = 0;
    /// shortFile: the first quip (1-50) that comes out with an empty line.
    /// emptyLine: the quip whose line it is.
    unsigned quip = 0;
    /// shortFile, emptyLine: the share of a run's draws (0 to 1) that give a
    /// quip with the empty line.
    double share = 0;
    /// controlBytes: the first control byte, and the columns of the first
    /// escape (ESC), of the first bell (BEL) and of the first Ctrl-A (SOH),
    /// 0 where there is none.
    std::uint8_t byte = 0;
    std::uint64_t escapeColumn = 0;
    std::uint64_t bellColumn = 0;
    std::uint64_t ctrlAColumn = 0;
    /// The file's bytes it shows. ctrlZ: the first words behind it, up to a
    /// line end. longLine: the part that is cut, its first 80 bytes at most.
    /// utf8Text: the first character. malformedColourCode, boardCode: the
    /// code. wideLine: the text on the row of its own.
    std::vector<std::uint8_t> excerpt = {};
    /// utf8Text: the line's first character that code page 437 has no
    /// printable byte for, as the file holds it, and its column; empty and 0
    /// where there is none.
    std::vector<std::uint8_t> lacking = {};
    std::uint64_t lackingColumn = 0;
    /// utf8Text: some line a run takes holds a character that code page 437
    /// has no printable byte for, so that iconv cannot convert the file.
    bool lackingInFile = false;
    /// unixLineEnds, loneLineFeed: the file holds control bytes other than
    /// TAB, line feed, form feed and carriage return, for which unix2dos
    /// leaves it unchanged as a binary file unless forced (-f); it begins as
    /// UTF-16 text does (0xFF 0xFE or 0xFE 0xFF), which unix2dos converts
    /// from UTF-16, forced or not.
    bool unix2dosBinary = false;
    bool unix2dosUtf16 = false;
    /// collection: how quipz-import reads the file.
    CollectionFormat format = CollectionFormat::quipz;
    /// otherCodePage: the code page the line's quip reads in, the line's
    /// text as code page 437 shows it (excerpt) and as it reads in that code
    /// page, converted (meant).
    TextEncoding encoding = TextEncoding::codePage437;
    std::vector<std::uint8_t> meant = {};
    /// utf8Text: the text a run takes is UTF-8 throughout, so that iconv
    /// can convert the file as it is.
    bool fileIsUtf8 = false;
};

struct QuipReading {
    QuipFileState state = QuipFileState::read;
    /// cannotRead: the code a run would report, and the errno value.
    std::uint8_t code = 0;
    int error = 0;
    /// read: in the order of their lines.
    std::vector<QuipFinding> findings;
};

/// What a run makes of the quip file `entry` of the current directory, read once, only read.
QuipReading readQuipFile(const std::string& entry);

/// Reads standard input as readQuipFile() reads a file.
QuipReading readQuipInput();
