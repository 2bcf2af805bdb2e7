#include "companions/quip_check.h"

#include "companions/companion.h"
#include "companions/display_codes.h"
#include "host/host_file.h"
#include "quips/quip_selection.h"
#include "runtime/io_status.h"
#include "textfile/line_file.h"
#include "textmode/code_page_437.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lines a run can read: up to n + 1 for the highest setup line n.
constexpr std::uint64_t usedLines = quipDrawRange + 1;
constexpr unsigned quipCount = usedLines / 2;

constexpr std::uint8_t quipLineLength = maxLineLength;

// How much of a line is kept to show: the part a run takes, and as much of
// the part it cuts.
constexpr std::size_t shownCut = 80;
constexpr std::size_t keptHead = quipLineLength + shownCut;

// A line as the run's reading code leaves it, and what the file holds there.
struct LineSpan {
    LineText taken;
    std::uint64_t start; // offset of its first byte
    std::uint64_t end;   // offset after its line end
    // Filled from the file's bytes:
    std::vector<std::uint8_t> head; // its first keptHead bytes at most
    std::array<std::uint8_t, 2> last{};
    std::uint64_t lineFeeds = 0;
    std::uint64_t firstLineFeed = 0; // from the line's start

    std::uint64_t lineEndLength() const {
        std::uint64_t size = end - start;
        if (size >= 2 && last[0] == carriageReturn && last[1] == lineFeed) {
            return 2;
        }
        return size >= 1 && last[1] == carriageReturn ? 1 : 0;
    }
    std::uint64_t contentLength() const { return end - start - lineEndLength(); }
    // Line feeds inside the line, the one of a CR LF line end left out.
    std::uint64_t loneLineFeeds() const { return lineFeeds - (lineEndLength() == 2 ? 1 : 0); }
};

struct FileBytes {
    std::uint64_t size = 0;
    std::vector<std::uint8_t> sample; // the first binarySampleSize bytes
    bool carriageReturns = false;     // within the readable text
    bool lineFeeds = false;
    std::uint64_t hiddenBytes = 0; // after the Ctrl-Z that ends the text, Ctrl-Zs left out
    std::vector<std::uint8_t> hiddenStart;

    // Unix line ends: a run, which ends lines at a carriage return only,
    // reads the whole file as one line.
    bool readsAsOneLine() const { return lineFeeds && !carriageReturns; }
};

// Static storage: the buffer is 128 KiB.
LineFile quipFile;

// Reads every line as a run does, keeping lines 1 to 100; gives the count
// of lines and where the text ended.
struct LinePass {
    std::vector<LineSpan> lines;
    std::uint64_t lineCount = 0;
    std::uint64_t lastLineWithText = 0;
    std::uint64_t textEnd = 0;
};

bool readLines(const std::string& entry, LinePass& pass, QuipCheck& check) {
    clearPendingIoCode();
    bindName(quipFile, entry.c_str());
    errno = 0;
    openForReading(quipFile);
    for (;;) {
        if (pendingIoCode() != 0) {
            check.code = pendingIoCode();
            check.failure = describeFailure(entry, errno);
            close(quipFile);
            return false;
        }
        std::uint64_t start = readOffset(quipFile);
        LineText taken = readLine(quipFile, quipLineLength);
        std::uint64_t end = readOffset(quipFile);
        if (pendingIoCode() == 0 && end == start) {
            pass.textEnd = end;
            break;
        }
        if (taken.length != 0) {
            pass.lastLineWithText = pass.lineCount + 1;
        }
        if (++pass.lineCount <= usedLines) {
            pass.lines.push_back(LineSpan{taken, start, end, {}, {}, 0, 0});
        }
    }
    close(quipFile);
    return true;
}

// A stretch of the file's bytes as read: offsets base to top.
struct Chunk {
    const std::uint8_t* bytes;
    std::uint64_t base;
    std::uint64_t top;

    std::uint8_t at(std::uint64_t offset) const { return bytes[offset - base]; }
};

void noteSample(const Chunk& chunk, FileBytes& bytes) {
    for (std::uint64_t at = chunk.base; at < chunk.top && bytes.sample.size() < binarySampleSize;
         ++at) {
        bytes.sample.push_back(chunk.at(at));
    }
}

void noteLineEnds(const Chunk& chunk, std::uint64_t textEnd, FileBytes& bytes) {
    if (chunk.base >= textEnd) {
        return;
    }
    auto readable = static_cast<std::size_t>(std::min(chunk.top, textEnd) - chunk.base);
    bytes.carriageReturns |= std::memchr(chunk.bytes, carriageReturn, readable) != nullptr;
    bytes.lineFeeds |= std::memchr(chunk.bytes, lineFeed, readable) != nullptr;
}

// What of `line` lies in `chunk`: its first bytes, its last two and its
// line feeds.
void noteLine(const Chunk& chunk, LineSpan& line) {
    std::uint64_t from = std::max(line.start, chunk.base);
    std::uint64_t to = std::min(line.end, chunk.top);
    for (std::uint64_t at = from; at < to && line.head.size() < keptHead; ++at) {
        line.head.push_back(chunk.at(at));
    }
    for (std::uint64_t at = std::max(from, line.end >= 2 ? line.end - 2 : 0); at < to; ++at) {
        line.last[static_cast<std::size_t>(at + 2 - line.end)] = chunk.at(at);
    }
    for (std::uint64_t at = from; at < to; ++at) {
        const auto* found = static_cast<const std::uint8_t*>(std::memchr(
            chunk.bytes + (at - chunk.base), lineFeed, static_cast<std::size_t>(to - at)));
        if (found == nullptr) {
            break;
        }
        at = chunk.base + static_cast<std::uint64_t>(found - chunk.bytes);
        if (line.lineFeeds++ == 0) {
            line.firstLineFeed = at - line.start;
        }
    }
}

// What lies behind the Ctrl-Z at textEnd, further Ctrl-Zs left out.
void noteHidden(const Chunk& chunk, std::uint64_t textEnd, FileBytes& bytes) {
    for (std::uint64_t at = std::max(chunk.base, textEnd + 1); at < chunk.top; ++at) {
        std::uint8_t byte = chunk.at(at);
        if (byte != ctrlZ) {
            ++bytes.hiddenBytes;
            if (bytes.hiddenStart.size() < shownCut) {
                bytes.hiddenStart.push_back(byte);
            }
        }
    }
}

// Goes once through the file's bytes, opened as a run opens it, for what
// the lines do not tell: the part of a line that is cut, its line end, line
// feeds, and what lies behind a Ctrl-Z.
bool readBytes(const std::string& entry, std::uint64_t textEnd, std::vector<LineSpan>& lines,
               FileBytes& bytes, QuipCheck& check) {
    static std::uint8_t scratch[lineFileBufferSize];
    static std::uint8_t buffer[lineFileBufferSize];
    errno = 0;
    HostOpen opened = hostOpenExisting(entry.c_str(), scratch, sizeof scratch);
    if (opened.code != 0) {
        check.code = opened.code;
        check.failure = describeFailure(entry, errno);
        return false;
    }
    std::size_t next = 0; // the first line not yet passed
    for (;;) {
        errno = 0;
        HostRead got = hostRead(opened.file, buffer, sizeof buffer);
        if (got.code != 0) {
            check.code = got.code;
            check.failure = describeFailure(entry, errno);
            hostClose(opened.file);
            return false;
        }
        if (got.count == 0) {
            break;
        }
        Chunk chunk{buffer, bytes.size, bytes.size + got.count};
        noteSample(chunk, bytes);
        noteLineEnds(chunk, textEnd, bytes);
        for (; next < lines.size() && lines[next].start < chunk.top; ++next) {
            noteLine(chunk, lines[next]);
            if (lines[next].end > chunk.top) {
                break; // the line goes on in the next chunk
            }
        }
        noteHidden(chunk, textEnd, bytes);
        bytes.size = chunk.top;
    }
    hostClose(opened.file);
    return true;
}

std::string glyphs(const std::uint8_t* from, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t out[maxGlyphBytes];
        std::uint8_t* end = putGlyph(out, from[i]);
        text.append(reinterpret_cast<const char*>(out), static_cast<std::size_t>(end - out));
    }
    return text;
}

std::string decimal(std::uint64_t value) {
    return std::to_string(value);
}

// Of a run's draws, the share that gives quip `quip` (1-50).
double shareOfQuip(unsigned quip) {
    unsigned draws = 0;
    for (std::uint16_t draw = 0; draw < quipDrawRange; ++draw) {
        draws += setupLineNumber(draw) == 2 * quip - 1 ? 1u : 0u;
    }
    return static_cast<double>(draws) / quipDrawRange;
}

std::string percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", share * 100.0);
    return text;
}

unsigned quipOfLine(std::uint64_t line) {
    return static_cast<unsigned>((line + 1) / 2);
}

const char* partOfLine(std::uint64_t line) {
    return line % 2 == 1 ? "setup" : "punch";
}

// ASCII's names for the control bytes, as editors show them.
constexpr auto controlNames = std::to_array<const char*>({
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",
});
static_assert(controlNames.size() == 0x20, "one name for each byte below the blank");

const char* controlName(std::uint8_t byte) {
    return byte == 0x7F ? "DEL" : controlNames[byte];
}

// The length of the valid UTF-8 multi-byte sequence at `at`, or 0.
std::size_t utf8SequenceLength(const std::uint8_t* at, std::size_t available) {
    std::uint8_t lead = at[0];
    std::size_t length;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (available < length || at[1] < low || at[1] > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (at[i] < 0x80 || at[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}

class Findings {
  public:
    Findings(QuipCheck& check, std::string name) : check_(check), name_(std::move(name)) {}
    void add(std::uint64_t line, const std::string& message) {
        check_.findings.push_back({line, message});
    }
    const std::string& name() const { return name_; }

  private:
    QuipCheck& check_;
    std::string name_;
};

void checkLineEnds(const FileBytes& bytes, const std::vector<LineSpan>& lines, Findings& out) {
    const std::string fix =
        "unix2dos " + out.name() + " (or: sed -i 's/\\r*$/\\r/' " + out.name() + ")";
    if (bytes.readsAsOneLine()) {
        out.add(1, "no carriage return in the file, only line feeds (Unix line ends): a run "
                   "reads the whole file as one line, so line 1 is its first 80 bytes and "
                   "every other line is empty; fix it with: " +
                       fix);
        return;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineSpan& line = lines[i];
        std::uint64_t lone = line.loneLineFeeds();
        if (lone != 0) {
            out.add(i + 1, "line feed without a carriage return at column " +
                               decimal(line.firstLineFeed + 1) +
                               (lone > 1 ? " (and " + decimal(lone - 1) + " more)" : "") +
                               ": a run ends lines at a carriage return only, so this line goes "
                               "on to the next one; fix it with: " +
                               fix);
        }
    }
}

void checkLineCount(const LinePass& pass, Findings& out) {
    std::uint64_t count = pass.lineCount;
    if (count > usedLines) {
        // Empty lines at the end, as editors leave them, lose nothing.
        std::uint64_t last = pass.lastLineWithText;
        if (last > usedLines) {
            out.add(
                usedLines + 1,
                (last == usedLines + 1 ? "line 101 is" : "lines 101 to " + decimal(last) + " are") +
                    std::string(" never used: a run reads lines 1 to 100 only (50 quips)"));
        }
        return;
    }
    if (count == usedLines) {
        return;
    }
    unsigned first = quipOfLine(count + 1);
    double share = 0;
    for (unsigned quip = first; quip <= quipCount; ++quip) {
        share += shareOfQuip(quip);
    }
    if (count == 0) {
        out.add(1, "the file is empty: every quip comes out empty");
        return;
    }
    std::string which = first == quipCount ? "quip 50 comes"
                        : first == 1       ? "every quip comes"
                                           : "quips " + decimal(first) + " to 50 come";
    out.add(count + 1, "the file ends after line " + decimal(count) +
                           ", short of the 100 a run reads: " + which +
                           " out with an empty setup or punch line, on about " + percent(share) +
                           " of days");
}

void checkCtrlZ(const LinePass& pass, const FileBytes& bytes, Findings& out) {
    if (pass.textEnd >= bytes.size || bytes.hiddenBytes == 0) {
        return;
    }
    // The Ctrl-Z stands in the last line read, or starts the next one.
    std::uint64_t line = pass.lineCount;
    if (line > usedLines) {
        return; // it hides only lines that are never read anyway
    }
    if (line == 0 || pass.lines.back().lineEndLength() != 0) {
        ++line;
    }
    if (line > usedLines) {
        return;
    }
    // The first words behind it, up to a line end.
    std::size_t skip = 0;
    while (skip < bytes.hiddenStart.size() &&
           (bytes.hiddenStart[skip] == carriageReturn || bytes.hiddenStart[skip] == lineFeed)) {
        ++skip;
    }
    std::size_t shown = 0;
    while (skip + shown < bytes.hiddenStart.size() && shown < 40 &&
           bytes.hiddenStart[skip + shown] != carriageReturn &&
           bytes.hiddenStart[skip + shown] != lineFeed) {
        ++shown;
    }
    out.add(line, "Ctrl-Z ends the text here: a run never reads the " + decimal(bytes.hiddenBytes) +
                      " bytes behind it" +
                      (shown != 0 ? ", which begin \"" +
                                        glyphs(bytes.hiddenStart.data() + skip, shown) + "\""
                                  : std::string()));
}

void checkEmptyLine(std::uint64_t lineNumber, const LineSpan& line, Findings& out) {
    if (line.contentLength() != 0) {
        return;
    }
    unsigned quip = quipOfLine(lineNumber);
    out.add(lineNumber, "empty line: quip " + decimal(quip) + " has an empty " +
                            partOfLine(lineNumber) + " line, drawn on about " +
                            percent(shareOfQuip(quip)) + " of days");
}

void checkLongLine(std::uint64_t lineNumber, const LineSpan& line, Findings& out) {
    if (line.contentLength() <= quipLineLength) {
        return;
    }
    std::size_t cutKept = line.head.size() > quipLineLength ? line.head.size() - quipLineLength : 0;
    std::uint64_t cut = line.contentLength() - quipLineLength;
    auto shown = static_cast<std::size_t>(std::min<std::uint64_t>(cut, cutKept));
    out.add(lineNumber,
            "line of " + decimal(line.contentLength()) +
                " bytes: a run takes the first 80 and cuts \"" +
                glyphs(line.head.data() + quipLineLength, shown) + "\"" +
                (shown < cut ? " and " + decimal(cut - shown) + " bytes more" : std::string()));
}

// UTF-8 in the text a run takes: the first character, and how callers see it.
void checkUtf8(std::uint64_t lineNumber, std::span<const std::uint8_t> text, Findings& out) {
    std::size_t characters = 0;
    std::size_t firstAt = 0;
    std::size_t firstLength = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = utf8SequenceLength(text.data() + at, text.size() - at);
        if (length == 0) {
            ++at;
            continue;
        }
        if (characters++ == 0) {
            firstAt = at;
            firstLength = length;
        }
        at += length;
    }
    if (characters == 0) {
        return;
    }
    std::string character(reinterpret_cast<const char*>(text.data() + firstAt), firstLength);
    out.add(lineNumber,
            "UTF-8 text at column " + decimal(firstAt + 1) + ": \"" + character +
                "\" shows to callers as \"" + glyphs(text.data() + firstAt, firstLength) + "\"" +
                (characters > 1 ? " (and " + decimal(characters - 1) + " more)" : std::string()) +
                "; the board's text is code page 437: convert the file with: "
                "iconv -f UTF-8 -t CP437 " +
                out.name() + " >NEW, then put NEW in its place");
}

// Control bytes in the text a run takes, but the line feed, which has a
// finding of its own.
void checkControlBytes(std::uint64_t lineNumber, std::span<const std::uint8_t> text,
                       Findings& out) {
    std::size_t controls = 0;
    std::size_t firstAt = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::uint8_t byte = text[at];
        if (((byte < 0x20 && byte != lineFeed) || byte == 0x7F) && controls++ == 0) {
            firstAt = at;
        }
    }
    if (controls == 0) {
        return;
    }
    out.add(lineNumber,
            std::string("control byte ") + controlName(text[firstAt]) + " at column " +
                decimal(firstAt + 1) +
                (controls > 1 ? " (and " + decimal(controls - 1) + " more)" : std::string()) +
                ": the board passes it to callers as it is");
}

void checkColourCodes(std::uint64_t lineNumber, std::span<const std::uint8_t> text, Findings& out) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::span<const std::uint8_t> rest = text.subspan(at);
        if (startsMalformedColourCode(rest)) {
            out.add(lineNumber, "\"" + std::string(rest.begin(), rest.begin() + 4) +
                                    "\" at column " + decimal(at + 1) +
                                    " is no colour code (a colour is \"@\", two hexadecimal "
                                    "digits, \"@\"): callers see it as text");
            at += 3;
        }
    }
}

} // namespace

QuipCheck checkQuipFile(const std::string& entry, const std::string& shownName) {
    QuipCheck check;
    LinePass pass;
    if (!readLines(entry, pass, check)) {
        return check;
    }
    FileBytes bytes;
    if (!readBytes(entry, pass.textEnd, pass.lines, bytes, check)) {
        return check;
    }
    if (bytes.size < pass.textEnd) {
        check.changed = true;
        return check;
    }
    if (looksBinary(bytes.sample)) {
        check.binary = true;
        return check;
    }
    Findings out(check, shownName);
    checkLineEnds(bytes, pass.lines, out);
    checkLineCount(pass, out);
    checkCtrlZ(pass, bytes, out);
    for (std::size_t i = 0; i < pass.lines.size(); ++i) {
        const LineSpan& line = pass.lines[i];
        checkEmptyLine(i + 1, line, out);
        // A file read as one line has one finding for that.
        if (!bytes.readsAsOneLine()) {
            checkLongLine(i + 1, line, out);
        }
        checkUtf8(i + 1, line.taken.view(), out);
        checkControlBytes(i + 1, line.taken.view(), out);
        checkColourCodes(i + 1, line.taken.view(), out);
    }
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return check;
}
