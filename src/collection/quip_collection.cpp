#include "collection/quip_collection.h"

#include "collection/entry_layout.h"
#include "collection/fortune_index.h"

#include "command/quoting.h"
#include "displaycode/display_codes.h"
#include "runtime/ascii_case.h"
#include "textfile/line_file.h"
#include "textmode/code_page_437.h"
#include "unicode/binary_sample.h"
#include "unicode/encoding_judgement.h"
#include "unicode/utf16_text.h"
#include "unicode/utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

static_assert(greatestWidth == maxLineLength, "a line is as wide as a run reads it");

namespace {

constexpr std::uint8_t blank = ' ';
constexpr std::uint8_t tab = 0x09;
constexpr auto byteOrderMark = std::to_array<std::uint8_t>({0xEF, 0xBB, 0xBF});

// The text of a line as read: its bytes, up to longestLineRead of them, and
// whether it had more.
struct LineRead {
    std::span<const std::uint8_t> bytes;
    std::uint64_t number;
    bool overlong;

    // Empty but for blanks and TABs.
    bool empty() const {
        return !overlong && std::all_of(bytes.begin(), bytes.end(),
                                        [](std::uint8_t b) { return b == blank || b == tab; });
    }
    // A fortune file's separator: "%", trailing blanks allowed.
    bool percent() const {
        std::size_t end = bytes.size();
        while (end > 0 && (bytes[end - 1] == blank || bytes[end - 1] == tab)) {
            --end;
        }
        return !overlong && end == 1 && bytes[0] == '%';
    }
};

// Cuts a source's bytes, given in pieces, into lines: a CR, an LF or CR LF
// ends a line, and a Ctrl-Z ends the text, as it does for a run. A line is
// kept up to longestLineRead bytes, however long it goes on.
class LineSplitter {
  public:
    // Gives each line ended within `bytes` to `sink`; gives the count of
    // bytes that are text, those before a Ctrl-Z.
    template <typename Sink> std::size_t feed(std::span<const std::uint8_t> bytes, Sink&& sink) {
        if (ended_ || bytes.empty()) {
            return 0;
        }
        const std::uint8_t* data = bytes.data();
        const std::size_t size = bytes.size();
        std::size_t at = 0;
        if (afterCarriageReturn_ && size != 0) {
            afterCarriageReturn_ = false;
            at = data[0] == lineFeed ? 1 : 0;
        }
        // The next of each byte that ends something, searched again only
        // once passed: one search each through the piece.
        auto search = [&](std::uint8_t byte) {
            const void* found = std::memchr(data + at, byte, size - at);
            return found != nullptr
                       ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data)
                       : size;
        };
        std::size_t nextCr = search(carriageReturn);
        std::size_t nextLf = search(lineFeed);
        std::size_t nextZ = search(ctrlZ);
        auto next = [&](std::uint8_t byte, std::size_t& position) {
            if (position < at) {
                position = search(byte);
            }
            return position;
        };
        while (at < size) {
            std::size_t end = std::min(
                {next(carriageReturn, nextCr), next(lineFeed, nextLf), next(ctrlZ, nextZ)});
            keep(data + at, end - at);
            if (end == size) {
                return size;
            }
            std::uint8_t byte = data[end];
            at = end + 1;
            if (byte == ctrlZ) {
                ended_ = true;
                ctrlZLine_ = lines_ + 1;
                if (!line_.empty() || overlong_) {
                    give(sink);
                }
                return end;
            }
            give(sink);
            if (byte == carriageReturn) {
                if (at == size) {
                    afterCarriageReturn_ = true;
                } else if (data[at] == lineFeed) {
                    ++at;
                }
            }
        }
        return size;
    }

    // Gives the last line, when the text does not end with a line end.
    template <typename Sink> void finish(Sink&& sink) {
        if (!ended_ && (!line_.empty() || overlong_)) {
            give(sink);
        }
    }

    bool ended() const { return ended_; }
    /// The line the Ctrl-Z that ended the text stands in.
    std::uint64_t ctrlZLine() const { return ctrlZLine_; }
    /// The lines given so far.
    std::uint64_t count() const { return lines_; }

  private:
    void keep(const std::uint8_t* from, std::size_t count) {
        std::size_t room = longestLineRead - line_.size();
        if (count > room) {
            overlong_ = true;
            count = room;
        }
        line_.insert(line_.end(), from, from + count);
    }
    template <typename Sink> void give(Sink&& sink) {
        sink(LineRead{line_, ++lines_, overlong_});
        line_.clear();
        overlong_ = false;
    }

    std::vector<std::uint8_t> line_;
    bool overlong_ = false;
    bool afterCarriageReturn_ = false;
    bool ended_ = false;
    std::uint64_t lines_ = 0;
    std::uint64_t ctrlZLine_ = 0;
};

// The format a sample of a source shows (formatOfSample()), line by line.
class FormatFinder {
  public:
    void operator()(const LineRead& line) {
        percent_ |= line.percent();
        if (line.empty()) {
            gap_ = textLines_ != 0;
            return;
        }
        gaps_ += gap_ ? 1 : 0;
        gap_ = false;
        ++textLines_;
    }
    CollectionFormat format() const {
        if (percent_) {
            return CollectionFormat::fortune;
        }
        return gaps_ != 0 && 10 * gaps_ >= textLines_ ? CollectionFormat::paragraphs
                                                      : CollectionFormat::quipz;
    }

  private:
    bool percent_ = false;
    bool gap_ = false;
    std::uint64_t gaps_ = 0;
    std::uint64_t textLines_ = 0;
};

std::string hex(char32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

std::string codePoint(char32_t character) {
    return "U+" + hex(character, 4);
}

// The glyph of a code page 437 byte, quoted as messages show text.
std::string quotedGlyph(std::uint8_t byte) {
    std::uint8_t out[maxGlyphBytes];
    std::uint8_t* end = putGlyph(out, byte);
    return quotedUtf8Text(
        std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(end - out)));
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Fault {
    SkipReason reason;
    std::string detail;
};

Fault faultOf(const ConvertedLine& line, TextEncoding encoding) {
    char32_t c = line.character;
    switch (line.fault) {
    case LineFault::controlCharacter:
        return {SkipReason::controlCharacter,
                c < 0x80 ? "control byte 0x" + hex(c, 2) : "control character " + codePoint(c)};
    case LineFault::controlGlyph:
        return {SkipReason::controlGlyph,
                codePoint(c) + " " + quotedGlyph(static_cast<std::uint8_t>(byteOfGlyph(c))) +
                    ", which code page 437 has only as its control byte 0x" +
                    hex(static_cast<char32_t>(byteOfGlyph(c)), 2)};
    case LineFault::unmappable:
        return {SkipReason::unmappable, codePoint(c) + ", which code page 437 has no form of"};
    case LineFault::notUtf8:
        return {SkipReason::notUtf8, "byte 0x" + hex(c, 2) + ", which is not UTF-8"};
    case LineFault::undefinedByte:
        return {SkipReason::undefinedByte,
                "byte 0x" + hex(c, 2) + ", which " + encodingName(encoding) + " leaves undefined"};
    case LineFault::none:
        break;
    }
    return {SkipReason::notTwoLines, ""};
}

std::string tooWideDetail(const char* what, std::size_t columns, unsigned width) {
    return std::string(what) + " of " + std::to_string(columns) + " columns, wider than " +
           std::to_string(width);
}

std::string tooManyBytesDetail(const char* what, std::size_t bytes) {
    return std::string(what) + " of " + std::to_string(bytes) +
           " bytes with its display codes, more than the " + std::to_string(maxLineLength) +
           " a run reads";
}

// What a run would show of a line of a quip file's pair otherwise than the
// line says, beyond its codes.
std::optional<Fault> faultOfPairLine(const std::string& line, unsigned width) {
    std::span<const std::uint8_t> bytes = bytesOf(line);
    if (bytes.empty()) {
        return Fault{SkipReason::emptyLine, "an empty line"};
    }
    // Display codes reach the board and take no column on the screen.
    std::size_t columns = shownColumns(bytes);
    if (columns > width) {
        return Fault{SkipReason::tooWide, tooWideDetail("a line", columns, width)};
    }
    if (bytes.size() > maxLineLength) {
        return Fault{SkipReason::tooManyBytes, tooManyBytesDetail("a line", bytes.size())};
    }
    return std::nullopt;
}

std::string tooLongDetail(std::size_t columns, unsigned width) {
    return "too long for two lines: " + std::to_string(columns) + " columns in one, for two of " +
           std::to_string(width);
}

// Why a laid-out entry was not, in words.
Fault faultOfLayout(const EntryLayout& layout, unsigned width) {
    switch (layout.outcome) {
    case LayoutOutcome::tooWide:
        return {SkipReason::tooWide, tooWideDetail("a word", layout.size, width)};
    case LayoutOutcome::tooManyBytes:
        return {SkipReason::tooManyBytes, tooManyBytesDetail("a word", layout.size)};
    case LayoutOutcome::tooLong:
        return {SkipReason::tooLong, tooLongDetail(layout.size, width)};
    case LayoutOutcome::laidOutByBlanks:
        return {SkipReason::laidOutByBlanks,
                "laid out by its blanks (three or more between words), which joining its "
                "lines would undo"};
    case LayoutOutcome::drawn:
        return {SkipReason::drawn, "drawn: a line of fewer letters than other characters"};
    case LayoutOutcome::noText:
        return {SkipReason::emptyLine, "no text once converted to code page 437"};
    case LayoutOutcome::asTyped:
    case LayoutOutcome::laidOut:
        break;
    }
    return {SkipReason::notTwoLines, ""};
}

// A code in a converted line that the board would not show as the line says.
std::optional<Fault> faultOfCodes(std::span<const std::uint8_t> bytes) {
    if (BoardCode code = firstBoardCode(bytes); code.length != 0) {
        return Fault{SkipReason::boardCode, quotedText(bytes.subspan(code.at, code.length)) +
                                                ", a code that a board may run"};
    }
    if (std::size_t at = firstMalformedColourCode(bytes); at != bytes.size()) {
        return Fault{SkipReason::malformedColourCode,
                     quotedText(bytes.subspan(at, 4)) +
                         ", which the board shows as text, not as a colour"};
    }
    return std::nullopt;
}

// Where a quip's code page 437 bytes are UTF-8 throughout, with a character
// beyond ASCII: the first such character, and the index of its line.
std::optional<std::pair<std::size_t, std::span<const std::uint8_t>>>
firstUtf8Character(const std::array<const std::string*, 2>& lines) {
    std::optional<std::pair<std::size_t, std::span<const std::uint8_t>>> first;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::span<const std::uint8_t> bytes = bytesOf(*lines[i]);
        for (std::size_t at = 0; at < bytes.size();) {
            Utf8Character character = decodeUtf8(bytes.subspan(at));
            if (character.length == 0) {
                return std::nullopt;
            }
            if (character.length > 1 && !first) {
                first = {i, bytes.subspan(at, character.length)};
            }
            at += character.length;
        }
    }
    return first;
}

// The encodings that text judged by its bytes (judgedEncoding()) may be in
// other than UTF-8 and code page 437: entries in them are named, not read.
bool isOtherCodePage(TextEncoding encoding) {
    return encoding != TextEncoding::utf8 && encoding != TextEncoding::codePage437;
}

// The text of an entry, both lines, as its encoding is judged.
std::string entryText(const std::string& setup, const std::string& punch) {
    return setup + '\n' + punch;
}

std::string linesWord(std::uint64_t count) {
    return count == 1 ? "one line" : std::to_string(count) + " lines";
}

} // namespace

std::span<const std::uint8_t> withoutByteOrderMark(std::span<const std::uint8_t> head) {
    bool marked = head.size() >= byteOrderMark.size() &&
                  std::equal(byteOrderMark.begin(), byteOrderMark.end(), head.begin());
    return marked ? head.subspan(byteOrderMark.size()) : head;
}

CollectionFormat formatOfSample(std::span<const std::uint8_t> sample, bool whole) {
    FormatFinder finder;
    LineSplitter lines;
    lines.feed(sample, finder);
    if (whole) {
        lines.finish(finder);
    }
    return finder.format();
}

const char* formatName(CollectionFormat format) {
    switch (format) {
    case CollectionFormat::fortune:
        return "fortune";
    case CollectionFormat::paragraphs:
        return "paragraphs";
    case CollectionFormat::quipz:
        return "quipz";
    }
    return "";
}

namespace {

// The names --encoding takes, in any letter case; each encoding's first is
// the one the messages give.
struct EncodingName {
    const char* name;
    TextEncoding encoding;
};

constexpr auto encodingNames = std::to_array<EncodingName>({
    {"utf-8", TextEncoding::utf8},
    {"utf-16", TextEncoding::utf16},
    {"cp437", TextEncoding::codePage437},
    {"cp850", TextEncoding::codePage850},
    {"cp852", TextEncoding::codePage852},
    {"cp1252", TextEncoding::windows1252},
    {"windows-1252", TextEncoding::windows1252},
    {"latin1", TextEncoding::latin1},
    {"iso-8859-1", TextEncoding::latin1},
    {"iso-8859-2", TextEncoding::latin2},
    {"latin2", TextEncoding::latin2},
    {"iso-8859-15", TextEncoding::latin9},
    {"latin9", TextEncoding::latin9},
    {"iso-8859-3", TextEncoding::latin3},
    {"latin3", TextEncoding::latin3},
});

} // namespace

const char* encodingName(TextEncoding encoding) {
    for (const EncodingName& entry : encodingNames) {
        if (entry.encoding == encoding) {
            return entry.name;
        }
    }
    return "";
}

std::optional<TextEncoding> encodingNamed(const std::string& name) {
    for (const EncodingName& entry : encodingNames) {
        if (sameIgnoringCase(name.c_str(), entry.name)) {
            return entry.encoding;
        }
    }
    return std::nullopt;
}

std::string knownEncodings() {
    std::string list;
    for (const EncodingName& entry : encodingNames) {
        if (std::strcmp(encodingName(entry.encoding), entry.name) == 0) {
            list += (list.empty() ? "" : ", ") + std::string(entry.name);
        }
    }
    return list;
}

const char* skipReasonCounted(SkipReason reason) {
    switch (reason) {
    case SkipReason::notTwoLines:
        return "not two lines";
    case SkipReason::emptyLine:
        return "with an empty line";
    case SkipReason::tooWide:
        return "too wide";
    case SkipReason::tooManyBytes:
        static_assert(maxLineLength == 80, "the reason's name says how many bytes");
        return "over 80 bytes";
    case SkipReason::controlCharacter:
        return "with a control byte";
    case SkipReason::controlGlyph:
        return "with a glyph of a control byte";
    case SkipReason::unmappable:
        return "with a character code page 437 lacks";
    case SkipReason::notUtf8:
        return "not UTF-8";
    case SkipReason::undefinedByte:
        return "with a byte the encoding leaves undefined";
    case SkipReason::malformedColourCode:
        return "with a malformed colour code";
    case SkipReason::otherCodePage:
        return "in another code page";
    case SkipReason::readsAsOtherText:
        return "with bytes that read as other text than code page 437";
    case SkipReason::boardCode:
        return "with a code a board may run";
    case SkipReason::percentLine:
        return "with a line of only %";
    case SkipReason::duplicate:
        return "duplicate";
    case SkipReason::tooLong:
        return "too long for two lines";
    case SkipReason::laidOutByBlanks:
        return "laid out by blanks";
    case SkipReason::drawn:
        return "drawn";
    }
    return "";
}

// An entry of text as read: its lines, each ended by a line feed, from its
// first line on; a quip file's pair is taken as it stands.
struct QuipCollection::Candidate {
    std::string text;
    std::uint64_t firstLine;
    bool pair;
};

struct QuipCollection::Source {
    QuipCollection& collection;
    std::size_t index;
    // The collection's quips before this source's.
    std::size_t quipsBefore;
    const ReadingRules& rules;
    std::vector<std::uint8_t> head; // the first bytes, until the format is known
    bool started = false;
    bool binary = false;
    bool fortuneIndex = false;
    bool unmarkedUtf16 = false;
    CollectionFormat format = CollectionFormat::quipz;
    LineSplitter lines;
    WholeFileEncoding undeclared;
    // UTF-16 text is read as the UTF-8 it is made into.
    bool utf16 = false;
    Utf16Decoder utf16Text;
    std::vector<std::uint8_t> decoded;

    // The entry under way: its first line, its count of lines (from the
    // first with text to the last, empty ones between included), their
    // bytes while they are few enough to fit two lines, and the bytes of
    // text among them.
    std::uint64_t entryLine = 0;
    std::uint64_t entryLines = 0;
    std::uint64_t emptyAfter = 0;
    std::string linesRead;
    std::size_t textBytes = 0;
    // The columns that the lines of ASCII without an "@" take once joined,
    // whatever the encoding: a column a byte. The other lines take some
    // more, so that an entry whose plain lines take more than two lines
    // hold is too long.
    std::size_t plainColumns = 0;
    bool tooLong = false;
    bool overlong = false;
    std::uint64_t overlongLine = 0;

    std::uint64_t entries = 0;
    std::uint64_t laidOut = 0;
    std::array<std::uint64_t, skipReasonCount> skipCounts{};
    std::vector<SkippedEntry> skips;
    bool keepSkips;
    // Entries judged by their bytes: those read as UTF-8, and those in
    // another code page with the likeliest one.
    std::uint64_t utf8Entries = 0;
    std::uint64_t otherCodePageEntries = 0;
    TextEncoding likelyEncoding = TextEncoding::codePage437;

    Source(QuipCollection& into, std::size_t sourceIndex, const ReadingRules& readingRules,
           bool keep)
        : collection(into), index(sourceIndex), quipsBefore(into.quips_.size()),
          rules(readingRules), keepSkips(keep) {}

    void skip(std::uint64_t line, SkipReason reason, std::string detail) {
        ++skipCounts[static_cast<std::size_t>(reason)];
        if (keepSkips) {
            skips.push_back({index, line, reason, std::move(detail)});
        }
    }

    // Counts the text of a line of the entry, until it is known to be too
    // long for two lines.
    void countText(std::span<const std::uint8_t> bytes) {
        std::size_t text = 0;
        std::size_t words = 0;
        bool plain = true;
        bool inWord = false;
        for (std::uint8_t byte : bytes) {
            bool between = byte == blank || byte == tab;
            text += between ? 0 : 1;
            words += !between && !inWord ? 1 : 0;
            plain = plain && byte < 0x80 && byte != '@';
            inWord = !between;
        }
        textBytes += text;
        plainColumns += plain && words != 0 ? text + words : 0;
        tooLong = textBytes > longestEntryRead || plainColumns > 2 * rules.width + 2;
    }

    // A line of text, or an empty one, joins the entry under way.
    void addLine(const LineRead& line) {
        bool empty = line.empty();
        if (empty && entryLines == 0 && format != CollectionFormat::quipz) {
            return; // empty lines before the entry's text are none of it
        }
        if (empty && format != CollectionFormat::quipz) {
            ++emptyAfter;
            return;
        }
        if (entryLines == 0) {
            entryLine = line.number;
        }
        entryLines += emptyAfter + 1;
        if (!tooLong) {
            countText(line.bytes);
        }
        if (format == CollectionFormat::quipz || !tooLong) {
            linesRead.append(static_cast<std::size_t>(emptyAfter), static_cast<char>(lineFeed));
            linesRead.append(line.bytes.begin(), line.bytes.end());
            linesRead += static_cast<char>(lineFeed);
        }
        emptyAfter = 0;
        if (line.overlong && !overlong) {
            overlong = true;
            overlongLine = line.number;
        }
    }

    void endEntry() {
        if (entryLines == 0) {
            return;
        }
        std::uint64_t count = entryLines;
        std::string entry = std::move(linesRead);
        std::size_t entryBytes = textBytes;
        bool tooLongRead = tooLong;
        bool plainLong = plainColumns > 2 * rules.width + 2;
        bool overlongLineRead = overlong;
        entryLines = 0;
        emptyAfter = 0;
        linesRead.clear();
        textBytes = 0;
        plainColumns = 0;
        tooLong = false;
        overlong = false;
        bool pair = format == CollectionFormat::quipz;
        if (pair && entryBytes == 0 && !overlongLineRead) {
            return; // two empty lines: no quip there
        }
        ++entries;
        if (pair && count != 2) {
            skip(entryLine, SkipReason::notTwoLines,
                 "an entry of " + linesWord(count) + ", not a setup and a punch line");
            return;
        }
        for (std::size_t at = 0, i = 0; at < entry.size(); at = entry.find('\n', at) + 1, ++i) {
            LineRead read{bytesOf(std::string_view(entry).substr(at, entry.find('\n', at) - at)), 0,
                          false};
            if (pair && read.empty()) {
                skip(entryLine + i, SkipReason::emptyLine, "an empty line");
                return;
            }
            // A fortune file's separator, read in another format, is none
            // of a quip.
            if (read.percent()) {
                skip(entryLine + i, SkipReason::percentLine,
                     "a line of only \"%\", a fortune file's separator");
                return;
            }
        }
        if (overlongLineRead) {
            skip(overlongLine, SkipReason::tooWide,
                 "a line of more than " + std::to_string(longestLineRead) + " bytes");
            return;
        }
        // Text that is too long is known as read, without being converted.
        if (!pair && tooLongRead) {
            skip(entryLine, SkipReason::tooLong,
                 plainLong ? "too long for two lines of " + std::to_string(rules.width) + " columns"
                           : "too long for two lines: " + linesWord(count) + " of more than " +
                                 std::to_string(longestEntryRead) + " bytes");
            return;
        }
        // Judged at once, each entry by its own bytes or in the encoding known
        // from the start, and kept only as the quip it makes: an entry that
        // is not usable, or one read before, costs nothing to keep, so that
        // a source fed without end takes memory for its usable quips alone.
        collection.addCandidate(*this, {std::move(entry), entryLine, pair});
    }

    void line(const LineRead& line) {
        switch (format) {
        case CollectionFormat::fortune:
            if (line.percent()) {
                endEntry();
            } else {
                addLine(line);
            }
            break;
        case CollectionFormat::paragraphs:
            if (line.empty()) {
                endEntry();
            } else {
                addLine(line);
            }
            break;
        case CollectionFormat::quipz:
            addLine(line);
            if (entryLines == 2) {
                endEntry();
            }
            break;
        }
    }

    void read(std::span<const std::uint8_t> bytes) {
        std::size_t text = lines.feed(bytes, [this](const LineRead& l) { line(l); });
        undeclared.feed(bytes.first(text));
    }

    // Takes the head, once it holds enough to tell the format, or the whole
    // source.
    void start(bool whole) {
        started = true;
        std::span<const std::uint8_t> sample(head);
        // A fortune file's index, named among the sources by a glob of its
        // folder: no collection, and nothing to say of it.
        if (isFortuneIndex(sample)) {
            binary = true;
            fortuneIndex = true;
            return;
        }
        // UTF-16, told or by its byte-order mark: the NUL bytes of its
        // ASCII make no binary file of it.
        utf16 = rules.encoding ? *rules.encoding == TextEncoding::utf16 : startsAsUtf16(head);
        if (utf16) {
            utf16Text.feed(head, decoded);
            if (whole) {
                utf16Text.finish(decoded);
            }
            head.swap(decoded);
            decoded.clear();
            sample = head;
        }
        if (looksBinary(sample.first(std::min(sample.size(), binarySampleSize)))) {
            binary = true;
            // Unasked, only what the mark tells is read as UTF-16; text
            // without one is named, with the option that reads it.
            unmarkedUtf16 = !rules.encoding && readsAsUnmarkedUtf16(sample);
            return;
        }
        if (rules.encoding.value_or(TextEncoding::utf8) == TextEncoding::utf8) {
            sample = withoutByteOrderMark(sample);
        }
        format = rules.format ? *rules.format : formatOfSample(sample, whole);
        read(sample);
        head.clear();
        head.shrink_to_fit();
    }

    void feed(std::span<const std::uint8_t> bytes) {
        if (!started) {
            std::size_t taken = std::min(bytes.size(), formatSampleSize - head.size());
            head.insert(head.end(), bytes.begin(),
                        bytes.begin() + static_cast<std::ptrdiff_t>(taken));
            bytes = bytes.subspan(taken);
            if (head.size() < formatSampleSize) {
                return;
            }
            start(false);
        }
        if (binary) {
            return;
        }
        if (utf16) {
            decoded.clear();
            utf16Text.feed(bytes, decoded);
            bytes = decoded;
        }
        read(bytes);
    }

    // Ends the text, read to its end.
    void finish() {
        if (!started) {
            start(true);
        } else if (utf16 && !binary) {
            decoded.clear();
            utf16Text.finish(decoded);
            read(decoded);
        }
    }

    // The encoding the source's text is read in, as the messages name it;
    // what its lines are converted from is utf-8 for UTF-16.
    TextEncoding encoding() const {
        if (utf16) {
            return TextEncoding::utf16;
        }
        return rules.encoding.value_or(undeclared.encoding());
    }
};

QuipCollection::QuipCollection(const ReadingRules& rules, bool keepSkips)
    : rules_(rules), keepSkips_(keepSkips) {}

QuipCollection::~QuipCollection() = default;

void QuipCollection::beginSource(const std::string& name) {
    names_.push_back(name);
    source_ = std::make_unique<Source>(*this, names_.size() - 1, rules_, keepSkips_);
}

void QuipCollection::feed(std::span<const std::uint8_t> bytes) {
    source_->feed(bytes);
}

bool QuipCollection::textEnded() const {
    return source_->lines.ended();
}

bool QuipCollection::binary() const {
    return source_->binary;
}

void QuipCollection::addCandidate(Source& source, const Candidate& candidate) {
    TextEncoding encoding = source.encoding();
    // Without an encoding, each entry is judged by its own bytes: a pair
    // typed in UTF-8 into a code page 437 file is UTF-8, and text of another
    // code page is named rather than written garbled.
    std::string_view text(candidate.text);
    text.remove_suffix(1); // the last line's line feed
    if (!rules_.encoding && !source.utf16) {
        encoding = judgedEncoding(bytesOf(text));
        if (isOtherCodePage(encoding)) {
            // The first line that reads so, or the last.
            std::size_t at = 0;
            std::uint64_t lineNumber = candidate.firstLine;
            for (std::size_t end; (end = text.find('\n', at)) != std::string_view::npos;
                 at = end + 1, ++lineNumber) {
                if (readsAsOtherCodePage(bytesOf(text.substr(at, end - at)))) {
                    break;
                }
            }
            std::string_view line = text.substr(at, text.find('\n', at) - at);
            std::string meant = convertLine(bytesOf(line), encoding).bytes;
            source.skip(lineNumber, SkipReason::otherCodePage,
                        std::string("text in ") + encodingName(encoding) +
                            ", not code page 437: callers would see " + quotedText(bytesOf(line)) +
                            " for " + quotedText(bytesOf(meant)));
            ++source.otherCodePageEntries;
            source.likelyEncoding = source.otherCodePageEntries == 1
                                        ? encoding
                                        : fileEncodingOf(source.likelyEncoding, encoding);
            return;
        }
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < candidate.text.size();) {
        std::size_t end = candidate.text.find(static_cast<char>(lineFeed), at);
        std::uint64_t lineNumber = candidate.firstLine + lines.size();
        ConvertedLine converted = convertLine(bytesOf(candidate.text).subspan(at, end - at),
                                              encoding, candidate.pair ? Tabs::expand : Tabs::keep);
        if (converted.fault != LineFault::none) {
            Fault fault = faultOf(converted, encoding);
            source.skip(lineNumber, fault.reason, std::move(fault.detail));
            return;
        }
        // Codes hold no blank: joining lines neither makes nor splits one.
        if (std::optional<Fault> fault = faultOfCodes(bytesOf(converted.bytes))) {
            source.skip(lineNumber, fault->reason, std::move(fault->detail));
            return;
        }
        lines.push_back(std::move(converted.bytes));
        at = end + 1;
    }
    Quip quip;
    std::array<std::uint64_t, 2> lineNumbers{candidate.firstLine, candidate.firstLine};
    bool laidOut = false;
    if (candidate.pair) {
        for (std::size_t i = 0; i < 2; ++i) {
            if (std::optional<Fault> fault = faultOfPairLine(lines[i], rules_.width)) {
                source.skip(candidate.firstLine + i, fault->reason, std::move(fault->detail));
                return;
            }
        }
        quip = {std::move(lines[0]), std::move(lines[1])};
        lineNumbers[1] = candidate.firstLine + 1;
    } else {
        EntryLayout layout = layOutEntry(lines, rules_.width);
        if (layout.outcome != LayoutOutcome::asTyped && layout.outcome != LayoutOutcome::laidOut) {
            Fault fault = faultOfLayout(layout, rules_.width);
            source.skip(candidate.firstLine + layout.line, fault.reason, std::move(fault.detail));
            return;
        }
        laidOut = layout.outcome == LayoutOutcome::laidOut;
        quip = {std::move(layout.setup), std::move(layout.punch)};
    }
    // quipz-check judges each pair of the day's file as the import judges an
    // entry: bytes that would read to it as UTF-8 or another code page are
    // not written, whatever they were converted from.
    TextEncoding written = judgedEncoding(bytesOf(entryText(quip.setup, quip.punch)));
    if (written == TextEncoding::utf8) {
        auto utf8 = firstUtf8Character({&quip.setup, &quip.punch});
        source.skip(lineNumbers[utf8->first], SkipReason::readsAsOtherText,
                    quotedText(utf8->second) +
                        ", which with the rest of the quip reads as UTF-8 text");
        return;
    }
    if (written != TextEncoding::codePage437) {
        source.skip(candidate.firstLine, SkipReason::readsAsOtherText,
                    quotedText(bytesOf(quip.setup)) +
                        ", which with the rest of the quip reads as " + encodingName(written) +
                        " text");
        return;
    }
    // A quip may come first in a day's file, where its first bytes would
    // read as UTF-8's byte-order mark.
    if (withoutByteOrderMark(bytesOf(quip.setup)).size() != quip.setup.size()) {
        source.skip(candidate.firstLine, SkipReason::readsAsOtherText,
                    quotedText(bytesOf(quip.setup).first(byteOrderMark.size())) +
                        " at its start, which begins a file as UTF-8's byte-order mark");
        return;
    }
    if (encoding == TextEncoding::utf8 && !rules_.encoding && !source.utf16) {
        ++source.utf8Entries;
    }
    std::uint64_t hash = std::hash<std::string>{}(quip.setup);
    hash ^= std::hash<std::string>{}(quip.punch) + 0x9E3779B97F4A7C15 + (hash << 6) + (hash >> 2);
    for (auto [at, end] = taken_.equal_range(hash); at != end; ++at) {
        const Quip& taken = quips_[at->second];
        if (taken.setup == quip.setup && taken.punch == quip.punch) {
            const Origin& origin = origins_[at->second];
            source.skip(candidate.firstLine, SkipReason::duplicate,
                        "the same quip as " +
                            (origin.source == source.index ? std::string("line ")
                                                           : names_[origin.source] + ":") +
                            std::to_string(origin.line));
            return;
        }
    }
    taken_.emplace(hash, quips_.size());
    origins_.push_back({source.index, candidate.firstLine});
    source.laidOut += laidOut ? 1 : 0;
    quips_.push_back(std::move(quip));
}

SourceSummary QuipCollection::endSource() {
    Source& source = *source_;
    source.finish();
    SourceSummary summary;
    summary.binary = source.binary;
    summary.fortuneIndex = source.fortuneIndex;
    summary.unmarkedUtf16 = source.unmarkedUtf16;
    if (!source.binary) {
        source.lines.finish([&source](const LineRead& l) { source.line(l); });
        source.endEntry();
        summary.format = source.format;
        summary.encoding = source.encoding();
        summary.entries = source.entries;
        summary.usable = quips_.size() - source.quipsBefore;
        summary.laidOut = source.laidOut;
        summary.ctrlZLine = source.lines.ctrlZLine();
        summary.utf8Entries = source.utf8Entries;
        summary.otherCodePageEntries = source.otherCodePageEntries;
        summary.likelyEncoding = source.likelyEncoding;
    }
    entries_ += source.entries;
    lines_ += source.lines.count();
    laidOut_ += source.laidOut;
    for (std::size_t i = 0; i < skipReasonCount; ++i) {
        skipCounts_[i] += source.skipCounts[i];
    }
    std::stable_sort(source.skips.begin(), source.skips.end(),
                     [](const SkippedEntry& a, const SkippedEntry& b) { return a.line < b.line; });
    skips_.insert(skips_.end(), std::make_move_iterator(source.skips.begin()),
                  std::make_move_iterator(source.skips.end()));
    source_.reset();
    return summary;
}

void QuipCollection::dropSource() {
    // Its quips were taken as they were read: they go again.
    quips_.resize(source_->quipsBefore);
    origins_.resize(source_->quipsBefore);
    std::erase_if(taken_,
                  [this](const auto& taken) { return taken.second >= source_->quipsBefore; });
    source_.reset();
}
