// Collections of quips as sysops have them: fortune files, text with one
// quip to a paragraph, and quip files of the program's own format. Read
// piece by piece, they give the quips a run can show as they are: two
// lines of code page 437 text of a bounded width, without control bytes,
// each quip once; an entry of other lines is laid out in two
// (entry_layout.h) where its text fits. Every other entry is skipped, never
// cut, with the reason.
#pragma once

#include "displaycode/display_codes.h"
#include "unicode/code_page_conversion.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

enum class CollectionFormat : std::uint8_t {
    fortune,    ///< entries between lines that hold only "%"
    paragraphs, ///< entries between empty lines
    quipz,      ///< pairs of lines by line number
};

/// The format's name as the command line and the messages give it.
const char* formatName(CollectionFormat format);
/// The encoding's name as the command line and the messages give it.
const char* encodingName(TextEncoding encoding);
/// The encoding that `name` (an encodingName() or an alias of one, such as
/// windows-1252 for cp1252, in any letter case) stands for.
std::optional<TextEncoding> encodingNamed(const std::string& name);
/// Every encodingName(), as a message lists them.
std::string knownEncodings();

struct ReadingRules {
    /// The format of every source; found from each source's content when
    /// not given.
    std::optional<CollectionFormat> format;
    /// The encoding of every source; when not given, a source that starts
    /// with UTF-16's byte-order mark is UTF-16, and each entry of any other
    /// is judged by its own bytes (judgedEncoding()): UTF-8, code page 437,
    /// or text of another code page, which is skipped.
    std::optional<TextEncoding> encoding;
    /// The most columns a line may take.
    unsigned width = quipRowColumns;
};

/// Widths a line may be given: a run reads maxLineLength bytes of a line
/// (which quip_collection.cpp holds this to).
inline constexpr unsigned leastWidth = 1;
inline constexpr unsigned greatestWidth = 80;

/// How much of a source its format is found from.
inline constexpr std::size_t formatSampleSize = 64 * 1024;

/// `head`, the first bytes of a source, without the UTF-8 byte-order mark
/// that may begin it.
std::span<const std::uint8_t> withoutByteOrderMark(std::span<const std::uint8_t> head);

/// The format that `sample` shows, the first formatSampleSize bytes of a
/// source (`whole`: the source, which is shorter) without a byte-order mark:
/// a line of "%" makes a fortune file; empty lines between lines of text, at
/// least one for every ten lines of text, a file of paragraphs; anything else
/// a quip file, whose empty lines are holes in its pairs.
CollectionFormat formatOfSample(std::span<const std::uint8_t> sample, bool whole);

/// A line of more bytes than this, as read, is too long whatever it holds.
inline constexpr std::size_t longestLineRead = 1024;

/// An entry of more bytes of text than this as read, blanks aside, is too
/// long for two lines, without being converted: four bytes to each column
/// of two lines of 80, which only text of stacked accents or zero-width
/// characters could exceed and still fit. It bounds what an entry keeps.
inline constexpr std::size_t longestEntryRead = 4 * (2 * 80 + 1);

/// One quip as a run shows it: two lines of code page 437 text; a one-liner
/// has an empty punch line.
struct Quip {
    std::string setup;
    std::string punch;
};

enum class SkipReason : std::uint8_t {
    notTwoLines,
    emptyLine,
    tooWide,
    tooManyBytes,
    controlCharacter,
    controlGlyph,
    unmappable,
    notUtf8,
    undefinedByte,
    malformedColourCode,
    otherCodePage,
    readsAsOtherText,
    boardCode,
    percentLine,
    duplicate,
    tooLong,
    laidOutByBlanks,
    drawn,
};
inline constexpr std::size_t skipReasonCount = 18;

/// The plain words for a reason, after a count of entries ("duplicate").
const char* skipReasonCounted(SkipReason reason);

struct SkippedEntry {
    std::size_t source; ///< the index of its source
    std::uint64_t line; ///< where the reason lies
    SkipReason reason;
    std::string detail; ///< the reason in words, printable as it is
};

/// What a source gave.
struct SourceSummary {
    /// The source is a binary file, not text; it gave nothing.
    bool binary = false;
    /// Of those, a fortune file's index (isFortuneIndex()).
    bool fortuneIndex = false;
    /// Of those, UTF-16 text without a byte-order mark (readsAsUnmarkedUtf16).
    bool unmarkedUtf16 = false;
    CollectionFormat format = CollectionFormat::quipz;
    TextEncoding encoding = TextEncoding::utf8;
    std::uint64_t entries = 0;
    std::uint64_t usable = 0;
    /// Of the usable ones, those laid out anew, not taken as two lines typed.
    std::uint64_t laidOut = 0;
    /// The line a Ctrl-Z ended the text in, 0 when none did.
    std::uint64_t ctrlZLine = 0;
    /// Without an encoding given: the entries of a source not UTF-8
    /// throughout that were read as UTF-8 all the same, and those skipped as
    /// text of another code page, with the likeliest one.
    std::uint64_t utf8Entries = 0;
    std::uint64_t otherCodePageEntries = 0;
    TextEncoding likelyEncoding = TextEncoding::codePage437;
};

class QuipCollection {
  public:
    /// `keepSkips`: keep every skipped entry for listing, not only counts.
    QuipCollection(const ReadingRules& rules, bool keepSkips);
    ~QuipCollection();
    QuipCollection(const QuipCollection&) = delete;
    QuipCollection& operator=(const QuipCollection&) = delete;

    /// Starts reading the next source, `name` as the messages show it.
    void beginSource(const std::string& name);
    /// The source's next bytes.
    void feed(std::span<const std::uint8_t> bytes);
    /// Whether the source's text has ended (at a Ctrl-Z): its further bytes
    /// need not be read.
    bool textEnded() const;
    /// Whether the source's first bytes have shown a binary file, not text;
    /// its further bytes need not be read, and it gives nothing.
    bool binary() const;
    /// Ends the source, read to its end, and tells what it gave: its usable
    /// quips, judged as they were read, have joined the collection in the
    /// order of its entries.
    SourceSummary endSource();
    /// Ends the source and takes nothing of it, its quips taken so far
    /// given up (it could not be read to its end).
    void dropSource();

    const std::vector<Quip>& quips() const { return quips_; }
    const std::vector<std::string>& sourceNames() const { return names_; }
    /// Every entry read, skipped or not.
    std::uint64_t entries() const { return entries_; }
    /// Every line read, of every source read to its end.
    std::uint64_t lines() const { return lines_; }
    /// Of the quips, those laid out anew, not taken as two lines typed.
    std::uint64_t laidOut() const { return laidOut_; }
    std::uint64_t skipped(SkipReason reason) const {
        return skipCounts_[static_cast<std::size_t>(reason)];
    }
    /// The skipped entries, source by source in the order of their lines,
    /// when kept.
    const std::vector<SkippedEntry>& skips() const { return skips_; }

  private:
    struct Source;
    struct Candidate;
    void addCandidate(Source& source, const Candidate& candidate);

    ReadingRules rules_;
    bool keepSkips_;
    std::vector<Quip> quips_;
    // Where each quip was first found, and the quips by the hash of their
    // two lines: the index of each with that hash. Kept by hash, not by
    // their text, so that a collection of quips is not kept twice.
    struct Origin {
        std::size_t source;
        std::uint64_t line;
    };
    std::vector<Origin> origins_;
    std::unordered_multimap<std::uint64_t, std::size_t> taken_;
    std::vector<std::string> names_;
    std::uint64_t entries_ = 0;
    std::uint64_t lines_ = 0;
    std::uint64_t laidOut_ = 0;
    std::array<std::uint64_t, skipReasonCount> skipCounts_{};
    std::vector<SkippedEntry> skips_;
    std::unique_ptr<Source> source_;
};
