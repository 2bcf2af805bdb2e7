#include "quipcheck/quip_reading.h"

#include "command/quoting.h"
#include "command/whole_file_io.h"
#include "displaycode/display_codes.h"
#include "host/memory_file.h"
#include "quips/quip_selection.h"
#include "runtime/io_status.h"
#include "textfile/line_file.h"
#include "textmode/code_page_437.h"
#include "unicode/binary_sample.h"
#include "unicode/encoding_judgement.h"
#include "unicode/utf16_text.h"
#include "unicode/utf8.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>

namespace {

// Lines a run can read: up to n + 1 for the highest setup line n.
constexpr std::uint64_t usedLines = quipFileLines;
constexpr unsigned quipCount = quipFileQuips;

// How much of a cut or hidden part is kept to show.
constexpr std::size_t shownBytes = 80;
// How much of the words behind a Ctrl-Z.
constexpr std::size_t shownHiddenWords = 40;

constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t bell = 0x07;
constexpr std::uint8_t ctrlA = 0x01;
constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t formFeed = 0x0C;

using Bytes = std::span<const std::uint8_t>;

// A line as the run's reading code leaves it, and where it lies in the file.
struct LineSpan {
    LineText taken;
    std::uint64_t start; // offset of its first byte
    std::uint64_t end;   // offset after its line end
};

// The lines as a run reads them, lines 1 to 100 kept; the count of lines and
// where the text ended.
struct LinePass {
    std::vector<LineSpan> lines;
    std::uint64_t lineCount = 0;
    std::uint64_t lastLineWithText = 0;
    std::uint64_t textEnd = 0;
};

// Static storage: the buffer is 128 KiB.
LineFile quipFile;

// Opens bytes read before for the lines' pass, which reads them with a run's
// own reading code all the same.
void openInMemory(Bytes bytes) {
    clearPendingIoCode();
    errno = 0;
    HostOpen opened = hostMemoryFile(bytes);
    if (opened.code != 0) {
        failIo(opened.code);
        return;
    }
    readFromHandle(quipFile, opened.file);
}

// Reads the lines of the file just opened.
bool readLines(LinePass& pass, QuipReading& reading) {
    for (;;) {
        if (pendingIoCode() != 0) {
            reading.state = QuipFileState::cannotRead;
            reading.code = pendingIoCode();
            reading.error = errno;
            close(quipFile);
            return false;
        }
        std::uint64_t start = readOffset(quipFile);
        LineText taken = readLine(quipFile, maxLineLength);
        std::uint64_t end = readOffset(quipFile);
        if (pendingIoCode() == 0 && end == start) {
            pass.textEnd = end;
            break;
        }
        if (taken.length != 0) {
            pass.lastLineWithText = pass.lineCount + 1;
        }
        if (++pass.lineCount <= usedLines) {
            pass.lines.push_back(LineSpan{taken, start, end});
        }
    }
    close(quipFile);
    return true;
}

Bytes bytesOf(Bytes file, std::uint64_t from, std::uint64_t to) {
    return file.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

std::uint64_t lineEndLength(Bytes file, const LineSpan& line) {
    Bytes all = bytesOf(file, line.start, line.end);
    if (all.size() >= 2 && all[all.size() - 2] == carriageReturn && all.back() == lineFeed) {
        return 2;
    }
    return !all.empty() && all.back() == carriageReturn ? 1 : 0;
}

// The line's bytes without its line end.
Bytes contentOf(Bytes file, const LineSpan& line) {
    return bytesOf(file, line.start, line.end - lineEndLength(file, line));
}

// Of a run's draws, the share that gives quip `quip` (1-50).
double shareOfQuip(unsigned quip) {
    unsigned draws = 0;
    for (std::uint16_t draw = 0; draw < quipDrawRange; ++draw) {
        draws += setupLineNumber(draw) == 2 * quip - 1 ? 1u : 0u;
    }
    return static_cast<double>(draws) / quipDrawRange;
}

unsigned quipOfLine(std::uint64_t line) {
    return static_cast<unsigned>((line + 1) / 2);
}

std::vector<std::uint8_t> copyOf(Bytes bytes) {
    return {bytes.begin(), bytes.end()};
}

// Unix line ends: a run, which ends lines at a carriage return only, reads
// the whole file as one line.
bool readsAsOneLine(Bytes text) {
    return std::find(text.begin(), text.end(), lineFeed) != text.end() &&
           std::find(text.begin(), text.end(), carriageReturn) == text.end();
}

// The file as it reads once Unix line ends are fixed: a carriage return
// before every line feed.
std::vector<std::uint8_t> withCarriageReturns(Bytes file) {
    std::vector<std::uint8_t> fixed;
    fixed.reserve(file.size() +
                  static_cast<std::size_t>(std::count(file.begin(), file.end(), lineFeed)));
    for (std::uint8_t byte : file) {
        if (byte == lineFeed) {
            fixed.push_back(carriageReturn);
        }
        fixed.push_back(byte);
    }
    return fixed;
}

// Bytes for which unix2dos takes a file for binary and leaves it as it is,
// unless forced: control bytes but TAB, LF, FF and CR.
bool unix2dosTakesForBinary(Bytes file) {
    return std::any_of(file.begin(), file.end(), [](std::uint8_t b) {
        return b < 0x20 && b != tab && b != lineFeed && b != formFeed && b != carriageReturn;
    });
}

// A start that unix2dos reads as UTF-16's byte-order mark, and converts.
bool unix2dosTakesForUtf16(Bytes file) {
    return file.size() >= 2 &&
           ((file[0] == 0xFF && file[1] == 0xFE) || (file[0] == 0xFE && file[1] == 0xFF));
}

QuipFinding lineEndFinding(QuipFindingKind kind, Bytes file) {
    QuipFinding finding{kind};
    finding.unix2dosBinary = unix2dosTakesForBinary(file);
    finding.unix2dosUtf16 = unix2dosTakesForUtf16(file);
    return finding;
}

void findLoneLineFeeds(Bytes file, const LinePass& pass, std::vector<QuipFinding>& found) {
    // What unix2dos makes of the file is the file's, not the line's: looked
    // at once, however many lines have a lone line feed.
    const QuipFinding wholeFile = lineEndFinding(QuipFindingKind::loneLineFeed, file);
    for (std::size_t i = 0; i < pass.lines.size(); ++i) {
        Bytes content = contentOf(file, pass.lines[i]);
        auto first = std::find(content.begin(), content.end(), lineFeed);
        if (first == content.end()) {
            continue;
        }
        QuipFinding finding = wholeFile;
        finding.line = i + 1;
        finding.column = static_cast<std::uint64_t>(first - content.begin()) + 1;
        finding.more = static_cast<std::uint64_t>(std::count(first, content.end(), lineFeed)) - 1;
        found.push_back(finding);
    }
}

void findLineCount(const LinePass& pass, std::vector<QuipFinding>& found) {
    std::uint64_t count = pass.lineCount;
    if (count > usedLines) {
        // Empty lines at the end, as editors leave them, lose nothing.
        if (pass.lastLineWithText > usedLines) {
            QuipFinding finding{QuipFindingKind::unusedLines};
            finding.line = usedLines + 1;
            finding.count = pass.lastLineWithText;
            found.push_back(finding);
        }
        return;
    }
    if (count == usedLines) {
        return;
    }
    if (count == 0) {
        QuipFinding finding{QuipFindingKind::emptyFile};
        finding.line = 1;
        found.push_back(finding);
        return;
    }
    QuipFinding finding{QuipFindingKind::shortFile};
    finding.line = count + 1;
    finding.count = count;
    finding.quip = quipOfLine(count + 1);
    for (unsigned quip = finding.quip; quip <= quipCount; ++quip) {
        finding.share += shareOfQuip(quip);
    }
    found.push_back(finding);
}

void findCtrlZ(Bytes file, const LinePass& pass, std::vector<QuipFinding>& found) {
    if (pass.textEnd >= file.size()) {
        return;
    }
    // What lies behind the Ctrl-Z, further Ctrl-Zs left out.
    Bytes behind = file.subspan(static_cast<std::size_t>(pass.textEnd) + 1);
    auto hidden = static_cast<std::uint64_t>(
        std::count_if(behind.begin(), behind.end(), [](std::uint8_t b) { return b != ctrlZ; }));
    if (hidden == 0) {
        return; // a DOS editor's Ctrl-Z at the end
    }
    // The Ctrl-Z stands in the last line read, or starts the next one.
    std::uint64_t line = pass.lineCount;
    if (line > usedLines) {
        return; // it hides only lines that are never read anyway
    }
    if (line == 0 || lineEndLength(file, pass.lines.back()) != 0) {
        ++line;
    }
    if (line > usedLines) {
        return;
    }
    QuipFinding finding{QuipFindingKind::ctrlZ};
    finding.line = line;
    finding.count = hidden;
    // The first words behind it, up to a line end.
    std::vector<std::uint8_t> start;
    for (std::uint8_t byte : behind) {
        if (byte == ctrlZ) {
            continue;
        }
        bool lineEnd = byte == carriageReturn || byte == lineFeed;
        if (lineEnd && !start.empty()) {
            break;
        }
        if (!lineEnd) {
            start.push_back(byte);
        }
        if (start.size() == shownHiddenWords) {
            break;
        }
    }
    finding.excerpt = start;
    found.push_back(finding);
}

// An empty setup or punch line; but a punch line left empty under a setup
// is a one-liner's, which the bulletin shows as its one line.
void findEmptyLine(std::uint64_t lineNumber, Bytes content, Bytes setup,
                   std::vector<QuipFinding>& found) {
    bool oneLiner = lineNumber % 2 == 0 && !setup.empty();
    if (!content.empty() || oneLiner) {
        return;
    }
    QuipFinding finding{QuipFindingKind::emptyLine};
    finding.line = lineNumber;
    finding.quip = quipOfLine(lineNumber);
    finding.share = shareOfQuip(finding.quip);
    found.push_back(finding);
}

void findLongLine(std::uint64_t lineNumber, Bytes content, std::vector<QuipFinding>& found) {
    if (content.size() <= maxLineLength) {
        return;
    }
    QuipFinding finding{QuipFindingKind::longLine};
    finding.line = lineNumber;
    finding.count = content.size();
    Bytes cut = content.subspan(maxLineLength);
    finding.excerpt = copyOf(cut.first(std::min(cut.size(), shownBytes)));
    found.push_back(finding);
}

// A line wider than the caller's row from the bulletin's quipColumn: the
// text past that row shows on the next one, alone.
void findWideLine(std::uint64_t lineNumber, Bytes text, std::vector<QuipFinding>& found) {
    std::size_t columns = shownColumns(text);
    if (columns <= quipRowColumns) {
        return;
    }
    QuipFinding finding{QuipFindingKind::wideLine};
    finding.line = lineNumber;
    finding.count = columns;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size();) {
        DisplayToken token = nextDisplayToken(text.subspan(at));
        for (std::size_t i = 0; token.piece == DisplayPiece::text && i < token.length; ++i) {
            if (++shown > quipRowColumns) {
                finding.column = finding.column != 0 ? finding.column : at + i + 1;
                finding.excerpt.push_back(text[at + i]);
            }
        }
        at += token.length;
    }
    found.push_back(finding);
}

// Adds `finding`, about the first of `count` things of line `lineNumber`,
// when there is one at all.
void addFirstOf(QuipFinding& finding, std::uint64_t lineNumber, std::uint64_t count,
                std::vector<QuipFinding>& found) {
    if (count == 0) {
        return;
    }
    finding.line = lineNumber;
    finding.more = count - 1;
    found.push_back(finding);
}

// Whether code page 437 lacks a printable byte for the UTF-8 character
// `character`: then iconv cannot convert it, and quipz-import transliterates
// it or skips its quip. 0xFF, the no-break space, is the telnet protocol's
// escape byte, which the import never writes.
bool lacksPrintableByte(Bytes character) {
    int byte = byteOfGlyph(decodeUtf8(character).codePoint);
    return byte < 0x80 || byte == 0xFF;
}

// UTF-8 in the text a run takes, from `offset` on: the first character, how
// many more, and the first one that code page 437 lacks.
void findUtf8(std::uint64_t lineNumber, Bytes text, std::size_t offset,
              std::vector<QuipFinding>& found) {
    QuipFinding finding{QuipFindingKind::utf8Text};
    std::uint64_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = utf8SequenceLength(text.data() + at, text.size() - at);
        if (length == 0) {
            ++at;
            continue;
        }
        Bytes character = text.subspan(at, length);
        if (characters++ == 0) {
            finding.column = offset + at + 1;
            finding.excerpt = copyOf(character);
        }
        if (finding.lacking.empty() && lacksPrintableByte(character)) {
            finding.lackingColumn = offset + at + 1;
            finding.lacking = copyOf(character);
        }
        at += length;
    }
    addFirstOf(finding, lineNumber, characters, found);
}

// Control bytes in the text a run takes, but the line feed, which has a
// finding of its own.
void findControlBytes(std::uint64_t lineNumber, Bytes text, std::vector<QuipFinding>& found) {
    QuipFinding finding{QuipFindingKind::controlBytes};
    std::uint64_t controls = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::uint8_t byte = text[at];
        if (!isControlByte(byte) || byte == lineFeed) {
            continue;
        }
        if (controls++ == 0) {
            finding.column = at + 1;
            finding.byte = byte;
        }
        for (auto [code, column] :
             {std::pair{escape, &finding.escapeColumn}, std::pair{bell, &finding.bellColumn},
              std::pair{ctrlA, &finding.ctrlAColumn}}) {
            if (byte == code && *column == 0) {
                *column = at + 1;
            }
        }
    }
    addFirstOf(finding, lineNumber, controls, found);
}

void findColourCodes(std::uint64_t lineNumber, Bytes text, std::vector<QuipFinding>& found) {
    for (std::size_t at = 0; at < text.size(); at += 4) {
        at += firstMalformedColourCode(text.subspan(at));
        if (at == text.size()) {
            break;
        }
        QuipFinding finding{QuipFindingKind::malformedColourCode};
        finding.line = lineNumber;
        finding.column = at + 1;
        finding.excerpt = copyOf(text.subspan(at, 4));
        found.push_back(finding);
    }
}

// Codes a board may run: the first, and how many more.
void findBoardCodes(std::uint64_t lineNumber, Bytes text, std::vector<QuipFinding>& found) {
    QuipFinding finding{QuipFindingKind::boardCode};
    std::uint64_t codes = 0;
    for (std::size_t from = 0; from < text.size();) {
        BoardCode code = firstBoardCode(text.subspan(from));
        if (code.length == 0) {
            break;
        }
        if (codes++ == 0) {
            finding.column = from + code.at + 1;
            finding.excerpt = copyOf(text.subspan(from + code.at, code.length));
        }
        from += code.at + code.length;
    }
    addFirstOf(finding, lineNumber, codes, found);
}

// Text of another code page: where its first byte beyond ASCII stands,
// and the line as callers see it and as it reads in that code page.
void findOtherCodePage(std::uint64_t lineNumber, Bytes text, std::size_t offset,
                       TextEncoding encoding, std::vector<QuipFinding>& found) {
    auto first = std::find_if(text.begin(), text.end(), [](std::uint8_t b) { return b >= 0x80; });
    if (first == text.end()) {
        return;
    }
    QuipFinding finding{QuipFindingKind::otherCodePage};
    finding.line = lineNumber;
    finding.column = offset + static_cast<std::uint64_t>(first - text.begin()) + 1;
    finding.encoding = encoding;
    finding.excerpt = copyOf(text);
    std::string meant = convertLine(text, encoding).bytes;
    finding.meant.assign(meant.begin(), meant.end());
    found.push_back(finding);
}

// What of a line is judged: the part a run takes, a character that the cut
// after its 80th byte splits counted whole, and without the byte-order mark
// of line 1, which has its own finding.
Bytes judgedPart(Bytes content, std::size_t taken, std::size_t offset) {
    std::size_t end = taken;
    while (end < content.size() && end < taken + 3 && content[end] >= 0x80 &&
           content[end] <= 0xBF) {
        ++end;
    }
    return content.subspan(offset, end - offset);
}

// The lines' own findings, of the lines 1 to 100 of `pass` over `file`.
void findInLines(Bytes file, const LinePass& pass, std::vector<QuipFinding>& found) {
    // Line 1's byte-order mark, which a run shows as text, is named once.
    std::size_t markLength = 0;
    if (!pass.lines.empty()) {
        Bytes first = contentOf(file, pass.lines[0]);
        if (withoutByteOrderMark(first).size() != first.size() &&
            pass.lines[0].taken.length >= first.size() - withoutByteOrderMark(first).size()) {
            markLength = first.size() - withoutByteOrderMark(first).size();
            QuipFinding finding{QuipFindingKind::byteOrderMark};
            finding.line = 1;
            finding.column = 1;
            found.push_back(finding);
        }
    }
    std::vector<Bytes> judged;
    // The whole file, as a conversion of it reads it, not only what a run
    // takes: a byte of another code page past the 80th of a line or after
    // line 100 makes it no UTF-8 to convert.
    WholeFileEncoding whole;
    whole.feed(file);
    bool fileIsUtf8 = whole.encoding() == TextEncoding::utf8;
    for (std::size_t i = 0; i < pass.lines.size(); ++i) {
        const LineSpan& line = pass.lines[i];
        judged.push_back(
            judgedPart(contentOf(file, line), line.taken.length, i == 0 ? markLength : 0));
    }
    for (std::size_t i = 0; i < pass.lines.size(); ++i) {
        const LineSpan& line = pass.lines[i];
        Bytes content = contentOf(file, line);
        Bytes taken = line.taken.view();
        Bytes setupLine = i % 2 == 1 ? contentOf(file, pass.lines[i - 1]) : Bytes();
        findEmptyLine(i + 1, content, setupLine, found);
        findLongLine(i + 1, content, found);
        findWideLine(i + 1, taken, found);
        // The quip's two lines, judged together as the import judges an
        // entry.
        std::size_t setup = i - i % 2;
        std::vector<std::uint8_t> quip(judged[setup].begin(), judged[setup].end());
        if (setup + 1 < judged.size()) {
            quip.push_back('\n');
            quip.insert(quip.end(), judged[setup + 1].begin(), judged[setup + 1].end());
        }
        TextEncoding encoding = judgedEncoding(quip);
        std::size_t offset = i == 0 ? markLength : 0;
        if (encoding == TextEncoding::utf8) {
            findUtf8(i + 1, taken.subspan(std::min(offset, taken.size())), offset, found);
            if (!found.empty() && found.back().kind == QuipFindingKind::utf8Text) {
                found.back().fileIsUtf8 = fileIsUtf8;
            }
        } else if (encoding != TextEncoding::codePage437) {
            findOtherCodePage(i + 1, taken.subspan(std::min(offset, taken.size())), offset,
                              encoding, found);
        }
        findControlBytes(i + 1, taken, found);
        findColourCodes(i + 1, taken, found);
        findBoardCodes(i + 1, taken, found);
    }
    // One code page for the file, as the import reads it: a quip of
    // Latin-1 letters in a file of Windows-1252 quotes is named with the
    // command that reads the whole file right.
    std::optional<TextEncoding> fileEncoding;
    for (const QuipFinding& finding : found) {
        if (finding.kind == QuipFindingKind::otherCodePage) {
            fileEncoding =
                fileEncoding ? fileEncodingOf(*fileEncoding, finding.encoding) : finding.encoding;
        }
    }
    for (QuipFinding& finding : found) {
        if (finding.kind == QuipFindingKind::otherCodePage && finding.encoding != *fileEncoding) {
            finding.encoding = *fileEncoding;
            std::string meant = convertLine(finding.excerpt, *fileEncoding).bytes;
            finding.meant.assign(meant.begin(), meant.end());
        }
    }
    bool lacking = std::any_of(found.begin(), found.end(),
                               [](const QuipFinding& f) { return !f.lacking.empty(); });
    for (QuipFinding& finding : found) {
        finding.lackingInFile = lacking && finding.kind == QuipFindingKind::utf8Text;
    }
}

// Whether the file reads as 100 lines to a run: no Unix line ends, none
// missing, none with text after them.
bool readsAsHundredLines(const std::vector<QuipFinding>& found) {
    return std::none_of(found.begin(), found.end(), [](const QuipFinding& f) {
        using enum QuipFindingKind;
        return f.kind == unixLineEnds || f.kind == emptyFile || f.kind == shortFile ||
               f.kind == unusedLines;
    });
}

// What `file` is findings of, `pass` being a run's reading of it; false
// when the lines could not be read again from memory.
bool findingsOf(Bytes file, const LinePass& pass, QuipReading& reading) {
    std::vector<QuipFinding>& found = reading.findings;
    Bytes text = file.first(static_cast<std::size_t>(pass.textEnd));
    // A file a run reads as one line has its lines' findings as they read
    // once its line ends are fixed, with their columns from their starts.
    std::vector<std::uint8_t> fixed;
    LinePass fixedPass;
    Bytes view = file;
    const LinePass* viewPass = &pass;
    if (readsAsOneLine(text)) {
        QuipFinding finding = lineEndFinding(QuipFindingKind::unixLineEnds, file);
        finding.line = 1;
        found.push_back(finding);
        fixed = withCarriageReturns(file);
        view = fixed;
        openInMemory(view);
        if (!readLines(fixedPass, reading)) {
            found.clear();
            return false;
        }
        viewPass = &fixedPass;
    } else {
        findLoneLineFeeds(file, pass, found);
    }
    findLineCount(pass, found);
    findCtrlZ(view, *viewPass, found);
    findInLines(view, *viewPass, found);
    std::stable_sort(found.begin(), found.end(),
                     [](const QuipFinding& a, const QuipFinding& b) { return a.line < b.line; });

    // A collection, as quipz-import tells it, is imported, not fixed line by
    // line; one that a run reads as 100 lines is judged as the quip file it
    // then is.
    Bytes sample = withoutByteOrderMark(file.first(std::min(file.size(), formatSampleSize)));
    CollectionFormat format = formatOfSample(sample, file.size() < formatSampleSize);
    if (format != CollectionFormat::quipz && !readsAsHundredLines(found)) {
        QuipFinding finding{QuipFindingKind::collection};
        finding.line = 1;
        finding.format = format;
        found.assign({finding});
    }
    return true;
}

// Judges `file`, read whole.
QuipReading readingOf(const WholeFile& file) {
    QuipReading reading;
    if (file.code != 0) {
        reading.state = QuipFileState::cannotRead;
        reading.code = file.code;
        reading.error = file.error;
        return reading;
    }
    Bytes bytes = file.bytes;
    // Before the binary test: UTF-16's ASCII is half NUL bytes.
    if (startsAsUtf16(bytes)) {
        reading.state = QuipFileState::utf16;
        return reading;
    }
    if (readsAsUnmarkedUtf16(bytes)) {
        reading.state = QuipFileState::utf16Unmarked;
        return reading;
    }
    if (looksBinary(bytes.first(std::min(bytes.size(), binarySampleSize)))) {
        reading.state = QuipFileState::binary;
        return reading;
    }
    if (file.tooLarge) {
        reading.state = QuipFileState::tooLarge;
        return reading;
    }
    // The lines are read by a run's own reading code from the bytes read
    // once, never from the file opened again by its name: a file put in its
    // place meanwhile (by another account of a shared folder) could be of
    // any size, and what is judged would not be what was read.
    openInMemory(bytes);
    LinePass pass;
    if (!readLines(pass, reading)) {
        return reading;
    }
    findingsOf(bytes, pass, reading);
    return reading;
}

} // namespace

// Reads the quip file `entry` of the current directory, found and read as a
// run finds and reads it, and tells what a run makes of it. The file is
// only read, and read once: its lines are read, by the run's reading code,
// from the bytes kept, so that what is judged is what was read.
//
// The two lines of each quip are judged together, as quipz-import judges
// an entry (judgedEncoding()): UTF-8 text, text of another code page, or
// code page 437. Code page 437 art whose bytes happen to form a UTF-8
// character is code page 437 where a byte of its quip is no UTF-8.
//
// A file that quipz-import reads as a fortune file or as paragraphs, and
// that a run does not read as 100 lines (Unix line ends, too few lines,
// lines after the 100th), has that one finding: it is a collection to
// import, not a quip file.
QuipReading readQuipFile(const std::string& entry) {
    // The bytes first, whole and bounded, so that no input keeps the lines'
    // pass (which reads every line to its end) going for ever.
    return readingOf(readWholeFile(entry));
}

QuipReading readQuipInput() {
    return readingOf(readWholeInput(hostStandardInput()));
}
