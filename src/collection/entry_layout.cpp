#include "collection/entry_layout.h"

#include "displaycode/display_codes.h"
#include "textfile/line_file.h"
#include "unicode/code_page_conversion.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr char blank = ' ';
// What parts words: a blank, or a TAB, which is one blank when lines are
// joined.
bool parts(char c) {
    return c == blank || c == '\t';
}

// Where the first byte at or after `from` that parts words, or that does
// not, stands in `line`, or npos.
std::size_t findParting(std::string_view line, std::size_t from, bool parting) {
    for (std::size_t at = from; at < line.size(); ++at) {
        if (parts(line[at]) == parting) {
            return at;
        }
    }
    return std::string_view::npos;
}

// A run of this many blanks between words lines text up: a table, code.
constexpr std::size_t alignedRun = 3;

struct ByteRange {
    std::uint8_t first;
    std::uint8_t last;
};

// Code page 437's letters: ASCII's, the Latin letters with diacritics and
// the Greek ones.
constexpr auto letterRanges = std::to_array<ByteRange>({
    {'A', 'Z'},
    {'a', 'z'},
    {0x80, 0x9A}, // Ç ü é ... Ö Ü
    {0xA0, 0xA5}, // á í ó ú ñ Ñ
    {0xE0, 0xEB}, // α ß Γ π Σ σ µ τ Φ Θ Ω δ
    {0xED, 0xEE}, // φ ε
});

// The same, looked up by byte.
constexpr auto letterBytes = [] {
    std::array<bool, 256> letters{};
    for (ByteRange range : letterRanges) {
        for (unsigned byte = range.first; byte <= range.last; ++byte) {
            letters[byte] = true;
        }
    }
    return letters;
}();

bool isLetter(std::uint8_t byte) {
    return letterBytes[byte];
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Text without an "@" holds no display code: a column a byte.
std::size_t columnsOf(std::string_view text) {
    return text.find('@') == std::string_view::npos ? text.size() : shownColumns(bytesOf(text));
}

// Whether a line with its blanks and its display codes is art: fewer
// letters than other printing characters.
bool drawn(const std::string& line) {
    std::span<const std::uint8_t> bytes = bytesOf(line);
    bool codes = line.find('@') != std::string::npos;
    std::size_t letters = 0;
    std::size_t others = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        DisplayToken token = codes ? nextDisplayToken(bytes.subspan(at))
                                   : DisplayToken{DisplayPiece::text, bytes.size(), {}};
        for (std::size_t i = 0; token.piece == DisplayPiece::text && i < token.length; ++i) {
            std::uint8_t byte = bytes[at + i];
            if (isLetter(byte)) {
                ++letters;
            } else if (!parts(static_cast<char>(byte))) {
                ++others;
            }
        }
        at += token.length;
    }
    return letters < others;
}

// Whether a line lines its words up by blanks: a run of alignedRun blanks or
// more between two words, but for the one before an attribution.
bool alignedByBlanks(const std::string& line) {
    std::size_t at = findParting(line, 0, false);
    while (at != std::string::npos) {
        std::size_t run = findParting(line, at, true);
        if (run == std::string::npos) {
            return false;
        }
        std::size_t next = findParting(line, run, false);
        if (next == std::string::npos) {
            return false;
        }
        if (next - run >= alignedRun && line[next] != '-') {
            return true;
        }
        at = next;
    }
    return false;
}

// The kinds of break, in the order they are tried.
enum class BreakKind : std::uint8_t {
    attribution,
    riddle,
    title,
    sentence,
    lineBreak,
    clause,
    anyBlank,
};
constexpr std::size_t breakKinds = 7;

struct Word {
    std::size_t at; // in the joined text
    std::size_t bytes;
    std::size_t columns;
};

// The blank before a word, as a place to break.
struct Gap {
    bool lineStart = false;  // the word begins a line
    bool afterEmpty = false; // and an empty line stands before it
    bool afterRun = false;   // the word follows a run of alignedRun blanks in its line
    std::size_t indent = 0;  // lineStart: the blanks before it in its line
};

bool endsSentence(std::string_view word) {
    std::size_t end = word.size();
    while (end > 1 && std::string_view("\"')]").find(word[end - 1]) != std::string_view::npos) {
        --end;
    }
    return std::string_view(".?!").find(word[end - 1]) != std::string_view::npos;
}

bool endsClause(std::string_view word) {
    return std::string_view(",;:").find(word.back()) != std::string_view::npos;
}

// Whether a break before word `w` is of `kind`.
bool isOfKind(BreakKind kind, std::string_view joined, const std::vector<Word>& words,
              const std::vector<Gap>& gaps, std::size_t w) {
    std::string_view word = joined.substr(words[w].at, words[w].bytes);
    std::string_view before = joined.substr(words[w - 1].at, words[w - 1].bytes);
    const Gap& gap = gaps[w];
    switch (kind) {
    case BreakKind::attribution:
        return (gap.lineStart || gap.afterRun) && word.front() == '-';
    case BreakKind::riddle:
        return joined.starts_with("Q:") && word.starts_with("A:");
    case BreakKind::title:
        return gap.afterEmpty;
    case BreakKind::sentence:
        return endsSentence(before);
    case BreakKind::lineBreak:
        return gap.lineStart;
    case BreakKind::clause:
        return endsClause(before);
    case BreakKind::anyBlank:
        return true;
    }
    return false;
}

bool fits(std::size_t columns, std::size_t bytes, unsigned width) {
    return columns <= width && bytes <= maxLineLength;
}

} // namespace

// Lays out an entry, `lines` being its code page 437 lines as read (TABs
// kept, blanks at their ends dropped; empty ones between text lines
// included, none before or after), so that each line takes at most `width`
// columns (display codes take none) and maxLineLength bytes.
//
// Two lines of text that fit, their TABs expanded, are taken so. Any other
// entry is joined into one text, one blank between words (a TAB counts as a
// blank), and an entry of one line of text that fits is
// its setup, with an empty punch line. Otherwise the punch line starts at
// the first of these breaks that gives two lines that fit, the one nearest
// the middle among breaks of the same kind: before an attribution (a line
// that starts with "-", or "-" after three blanks or more in a line), the
// attribution's own indentation kept where it fits; before the "A:" of a
// riddle that starts with "Q:"; before text that follows an empty line (a
// title and its text); after the end of a sentence ("." "?" "!", closing
// quotes and brackets after them allowed); at one of the entry's own line
// breaks (verse; joined with a plain blank, no mark); after "," ";" ":";
// at any blank.
EntryLayout layOutEntry(std::span<const std::string> lines, unsigned width) {
    if (lines.size() == 2) {
        std::string setup = expandTabs(lines[0]);
        std::string punch = expandTabs(lines[1]);
        if (!setup.empty() && !punch.empty() && fits(columnsOf(setup), setup.size(), width) &&
            fits(columnsOf(punch), punch.size(), width)) {
            return {LayoutOutcome::asTyped, std::move(setup), std::move(punch)};
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (alignedByBlanks(lines[i])) {
            return {LayoutOutcome::laidOutByBlanks, {}, {}, i};
        }
        if (drawn(lines[i])) {
            return {LayoutOutcome::drawn, {}, {}, i};
        }
    }

    // The words, joined by one blank, and the blank before each.
    std::string joined;
    std::vector<Word> words;
    std::vector<Gap> gaps;
    joined.reserve(2 * maxLineLength + 2);
    words.reserve(32);
    gaps.reserve(32);
    bool afterEmpty = false;
    std::size_t linesOfText = 0;
    for (const std::string& line : lines) {
        std::size_t at = findParting(line, 0, false);
        if (at == std::string::npos) {
            afterEmpty = !words.empty();
            continue;
        }
        std::size_t indent =
            line.find('\t') < at ? expandTabs(std::string_view(line).substr(0, at)).size() : at;
        Gap gap{true, afterEmpty, false, indent};
        ++linesOfText;
        afterEmpty = false;
        while (at != std::string::npos) {
            std::size_t end = std::min(findParting(line, at, true), line.size());
            if (!words.empty()) {
                joined += blank;
            }
            std::string_view word = std::string_view(line).substr(at, end - at);
            words.push_back({joined.size(), word.size(), columnsOf(word)});
            gaps.push_back(gap);
            joined += word;
            at = findParting(line, end, false);
            gap = Gap{false, false, at != std::string::npos && at - end >= alignedRun, 0};
        }
    }
    if (words.empty()) {
        return {LayoutOutcome::noText, {}, {}};
    }

    // Columns of the words before each one, blanks between them included.
    std::vector<std::size_t> before(words.size() + 1, 0);
    for (std::size_t w = 0; w < words.size(); ++w) {
        before[w + 1] = before[w] + words[w].columns + (w != 0 ? 1 : 0);
    }
    std::size_t columns = before.back();
    if (linesOfText == 1 && fits(columns, joined.size(), width)) {
        return {LayoutOutcome::laidOut, joined, {}};
    }

    // The break nearest the middle of each kind, among those that fit.
    struct Best {
        std::size_t word = 0; // none
        std::size_t imbalance = 0;
    };
    std::array<Best, breakKinds> best{};
    for (std::size_t w = 1; w < words.size(); ++w) {
        std::size_t setupColumns = before[w];
        std::size_t punchColumns = columns - setupColumns - 1;
        if (!fits(setupColumns, words[w].at - 1, width) ||
            !fits(punchColumns, joined.size() - words[w].at, width)) {
            continue;
        }
        std::size_t imbalance = setupColumns > punchColumns ? setupColumns - punchColumns
                                                            : punchColumns - setupColumns;
        for (std::size_t k = 0; k < breakKinds; ++k) {
            if ((best[k].word == 0 || imbalance < best[k].imbalance) &&
                isOfKind(static_cast<BreakKind>(k), joined, words, gaps, w)) {
                best[k] = {w, imbalance};
            }
        }
    }
    for (std::size_t k = 0; k < breakKinds; ++k) {
        std::size_t w = best[k].word;
        if (w == 0) {
            continue;
        }
        std::string punch = joined.substr(words[w].at);
        std::size_t indent = gaps[w].indent;
        if (static_cast<BreakKind>(k) == BreakKind::attribution &&
            fits(columns - before[w] - 1 + indent, punch.size() + indent, width)) {
            punch.insert(0, indent, blank);
        }
        return {LayoutOutcome::laidOut, joined.substr(0, words[w].at - 1), std::move(punch)};
    }

    // No break fits: a word that fits no line, or too much text.
    auto widest = std::max_element(words.begin(), words.end(), [](const Word& a, const Word& b) {
        return a.columns < b.columns;
    });
    if (widest->columns > width) {
        return {LayoutOutcome::tooWide, {}, {}, 0, widest->columns};
    }
    auto longest = std::max_element(words.begin(), words.end(),
                                    [](const Word& a, const Word& b) { return a.bytes < b.bytes; });
    if (longest->bytes > maxLineLength) {
        return {LayoutOutcome::tooManyBytes, {}, {}, 0, longest->bytes};
    }
    return {LayoutOutcome::tooLong, {}, {}, 0, columns};
}
