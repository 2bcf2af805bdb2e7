#include "companions/quip_reading.h"

#include "companions/companion.h"
#include "companions/display_codes.h"
#include "companions/quoting.h"
#include "companions/whole_file.h"
#include "quips/quip_selection.h"
#include "runtime/io_status.h"
#include "textfile/line_file.h"

#include <algorithm>
#include <cerrno>
#include <span>

namespace {

// Lines a run can read: up to n + 1 for the highest setup line n.
constexpr std::uint64_t usedLines = quipDrawRange + 1;
constexpr unsigned quipCount = usedLines / 2;

// How much of a cut or hidden part is kept to show.
constexpr std::size_t shownBytes = 80;
// How much of the words behind a Ctrl-Z.
constexpr std::size_t shownHiddenWords = 40;

constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t bell = 0x07;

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

bool readLines(const std::string& entry, LinePass& pass, QuipReading& reading) {
    clearPendingIoCode();
    bindName(quipFile, entry.c_str());
    errno = 0;
    openForReading(quipFile);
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

// Where a run's text ends in `bytes`: at the first Ctrl-Z, or at the end.
std::uint64_t textEndOf(Bytes bytes) {
    return static_cast<std::uint64_t>(std::find(bytes.begin(), bytes.end(), ctrlZ) - bytes.begin());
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

void findLoneLineFeeds(Bytes file, const LinePass& pass, std::vector<QuipFinding>& found) {
    for (std::size_t i = 0; i < pass.lines.size(); ++i) {
        Bytes content = contentOf(file, pass.lines[i]);
        auto first = std::find(content.begin(), content.end(), lineFeed);
        if (first == content.end()) {
            continue;
        }
        QuipFinding finding{QuipFindingKind::loneLineFeed};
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

void findEmptyLine(std::uint64_t lineNumber, Bytes content, std::vector<QuipFinding>& found) {
    if (!content.empty()) {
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

// UTF-8 in the text a run takes: the first character, and how many more.
void findUtf8(std::uint64_t lineNumber, Bytes text, std::vector<QuipFinding>& found) {
    QuipFinding finding{QuipFindingKind::utf8Text};
    std::uint64_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = utf8SequenceLength(text.data() + at, text.size() - at);
        if (length == 0) {
            ++at;
            continue;
        }
        if (characters++ == 0) {
            finding.column = at + 1;
            finding.excerpt = copyOf(text.subspan(at, length));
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
        if (!((byte < 0x20 && byte != lineFeed) || byte == 0x7F)) {
            continue;
        }
        if (controls++ == 0) {
            finding.column = at + 1;
            finding.byte = byte;
        }
        if (byte == escape && finding.escapeColumn == 0) {
            finding.escapeColumn = at + 1;
        }
        if (byte == bell && finding.bellColumn == 0) {
            finding.bellColumn = at + 1;
        }
    }
    addFirstOf(finding, lineNumber, controls, found);
}

void findColourCodes(std::uint64_t lineNumber, Bytes text, std::vector<QuipFinding>& found) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        Bytes rest = text.subspan(at);
        if (startsMalformedColourCode(rest)) {
            QuipFinding finding{QuipFindingKind::malformedColourCode};
            finding.line = lineNumber;
            finding.column = at + 1;
            finding.excerpt = copyOf(rest.first(4));
            found.push_back(finding);
            at += 3;
        }
    }
}

std::vector<QuipFinding> findingsOf(Bytes file, const LinePass& pass) {
    std::vector<QuipFinding> found;
    bool oneLine = readsAsOneLine(file.first(static_cast<std::size_t>(pass.textEnd)));
    if (oneLine) {
        QuipFinding finding{QuipFindingKind::unixLineEnds};
        finding.line = 1;
        found.push_back(finding);
    } else {
        findLoneLineFeeds(file, pass, found);
    }
    findLineCount(pass, found);
    findCtrlZ(file, pass, found);
    for (std::size_t i = 0; i < pass.lines.size(); ++i) {
        const LineSpan& line = pass.lines[i];
        Bytes content = contentOf(file, line);
        findEmptyLine(i + 1, content, found);
        // A file read as one line has one finding for that.
        if (!oneLine) {
            findLongLine(i + 1, content, found);
        }
        findUtf8(i + 1, line.taken.view(), found);
        findControlBytes(i + 1, line.taken.view(), found);
        findColourCodes(i + 1, line.taken.view(), found);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const QuipFinding& a, const QuipFinding& b) { return a.line < b.line; });
    return found;
}

} // namespace

QuipReading readQuipFile(const std::string& entry) {
    // The bytes first, whole and bounded, so that no input keeps the lines'
    // pass (which reads every line to its end) going for ever.
    QuipReading reading;
    WholeFile file = readWholeFile(entry);
    if (file.code != 0) {
        reading.state = QuipFileState::cannotRead;
        reading.code = file.code;
        reading.error = file.error;
        return reading;
    }
    Bytes bytes = file.bytes;
    if (looksBinary(bytes.first(std::min(bytes.size(), binarySampleSize)))) {
        reading.state = QuipFileState::binary;
        return reading;
    }
    if (file.tooLarge) {
        reading.state = QuipFileState::tooLarge;
        return reading;
    }
    LinePass pass;
    if (!readLines(entry, pass, reading)) {
        return reading;
    }
    if (pass.textEnd != textEndOf(bytes)) {
        reading.state = QuipFileState::changed;
        return reading;
    }
    reading.findings = findingsOf(bytes, pass);
    return reading;
}
