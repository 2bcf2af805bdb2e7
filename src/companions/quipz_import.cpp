// quipz-import: makes the day's QUIPZ.TXT from a sysop's own collections of
// quips, so that a board shows a fresh 50 every day and none twice until
// the whole collection has been shown.

#include "collection/day_order.h"
#include "collection/fortune_index.h"
#include "collection/quip_collection.h"
#include "command/arguments.h"
#include "command/board_files.h"
#include "command/messages.h"
#include "command/named_file.h"
#include "command/quoting.h"
#include "command/whole_file_io.h"
#include "host/file_identity.h"
#include "host/host_file.h"
#include "runtime/calendar.h"
#include "textfile/line_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* usage =
    "Usage: quipz-import [OPTION]... SOURCE...\n"
    "Make today's QUIPZ.TXT from collections of quips: fortune files (entries\n"
    "between % lines), text with one quip to a paragraph, and quip files. The\n"
    "quips of two lines that fit the caller's screen, converted to code page\n"
    "437, are put in one fixed order; each day's file holds the next 50 of it,\n"
    "so that no quip shows twice until every one has. SOURCE - is standard input.\n"
    "\n"
    "  -o, --output=FILE      replace FILE, not QUIPZ.TXT; - is standard output\n"
    "  -f, --format=FORMAT    read every SOURCE as fortune, paragraphs or quipz\n"
    "  -e, --encoding=CODE    read every SOURCE in CODE: utf-8, utf-16, cp437,\n"
    "                         cp850, cp852, cp1252, latin1, iso-8859-2,\n"
    "                         iso-8859-15 or iso-8859-3\n"
    "  -w, --width=N          use quips whose lines fit N columns (1-80; 70)\n"
    "  -s, --seed=TEXT        draw the order from TEXT, not from the default seed\n"
    "  -d, --date=YYYY-MM-DD  make that day's file, not today's\n"
    "  -r, --rotated          read fortune files that their index marks rotated\n"
    "                         (rot13), decoded, rather than leave them out\n"
    "  -v, --verbose          list every skipped entry and sum up\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "Exit status: 0 when the file was written, 1 when it was written but with a\n"
    "warning (fewer than 50 usable quips, a SOURCE that could not be read), 2\n"
    "when nothing was written.\n";

constexpr const char* standardInputName = "(standard input)";

// The most the sources may hold together: 256 MiB. Debian's fortune
// collections, all of them, are a few MiB; a source fed without end (a FIFO,
// a pipe, a huge sparse file another account planted) ends here rather than
// when the memory does.
constexpr std::uint64_t maxInputSize = std::uint64_t{256} << 20;
constexpr const char* maxInputSizeText = "256 MiB";

struct Settings {
    ReadingRules rules;
    std::string seed{defaultSeed};
    std::optional<std::int64_t> day;
    std::string output = quipFileName;
    bool verbose = false;
    bool rotated = false;
    // The options given but --encoding and --verbose, as a command the
    // messages suggest repeats them, each followed by a blank: run as
    // shown, it writes where and what this run did. A look at standard
    // output (-o -) is not repeated: the command is for the file.
    std::string given;
};

// A source read, by the identity of its file.
struct SourceRead {
    std::string shown; // quoted, as messages show it
    // When false, identity was never filled in and must not be compared.
    bool identified;
    HostFileIdentity identity;
};

constexpr CollectionFormat formats[] = {CollectionFormat::fortune, CollectionFormat::paragraphs,
                                        CollectionFormat::quipz};

// The one of `values` that `nameOf` calls `name`, in `picked`.
template <typename Value, std::size_t count>
bool pickByName(const std::string& name, const Value (&values)[count], const char* (*nameOf)(Value),
                std::optional<Value>& picked) {
    // Leaves picked untouched when no name matches, so picked has to be empty on entry: a value
    // already there would make an unknown name look found.
    for (Value value : values) {
        if (name == nameOf(value)) {
            picked = value;
        }
    }
    return picked.has_value();
}

int readSettings(int argc, char** argv, Settings& settings, std::vector<std::string>& sources) {
    std::string output, format, encoding, width, seed, date;
    bool outputGiven = false, formatGiven = false, encodingGiven = false, widthGiven = false,
         seedGiven = false, dateGiven = false;
    const CommandFlag flags[] = {{"verbose", 'v', &settings.verbose},
                                 {"rotated", 'r', &settings.rotated}};
    const CommandOption options[] = {
        {"output", 'o', &output, &outputGiven},
        {"format", 'f', &format, &formatGiven},
        {"encoding", 'e', &encoding, &encodingGiven},
        {"width", 'w', &width, &widthGiven},
        {"seed", 's', &seed, &seedGiven},
        {"date", 'd', &date, &dateGiven},
    };
    CommandLine line{flags, usage, "imported", "SOURCE", options, &sources, "SOURCE"};
    std::string first;
    int status = readCommandLine(argc, argv, line, first);
    if (status != statusGoOn) {
        return status;
    }
    if (outputGiven) {
        settings.output = output;
    }
    if (formatGiven && !pickByName(format, formats, formatName, settings.rules.format)) {
        printUsageError("unknown format " + quotedName(format, Quotes::always) +
                        ": fortune, paragraphs or quipz");
        return statusFailed;
    }
    if (encodingGiven && !(settings.rules.encoding = encodingNamed(encoding))) {
        printUsageError("unknown encoding " + quotedName(encoding, Quotes::always) + ": " +
                        knownEncodings());
        return statusFailed;
    }
    if (widthGiven) {
        unsigned value = 0;
        bool digitsOnly = !width.empty() && width.size() <= 2 &&
                          width.find_first_not_of("0123456789") == std::string::npos;
        if (digitsOnly) {
            value = static_cast<unsigned>(std::stoul(width));
        }
        if (!digitsOnly || value < leastWidth || value > greatestWidth) {
            printUsageError("the width " + quotedName(width, Quotes::always) +
                            " is no number from " + std::to_string(leastWidth) + " to " +
                            std::to_string(greatestWidth));
            return statusFailed;
        }
        settings.rules.width = value;
    }
    if (seedGiven) {
        settings.seed = seed;
    }
    // As given, each option's last value counting.
    const std::pair<bool, std::string> repeated[] = {
        {outputGiven && output != "-", "-o " + commandWord(output)},
        {formatGiven, "--format " + commandWord(format)},
        {widthGiven, "--width " + commandWord(width)},
        {seedGiven, "--seed " + commandWord(seed)},
        {dateGiven, "--date " + commandWord(date)},
        {settings.rotated, "--rotated"},
    };
    for (const auto& [asked, words] : repeated) {
        settings.given += asked ? words + " " : "";
    }
    if (dateGiven) {
        std::int64_t day;
        if (!parseDate(date, day)) {
            printUsageError("the date " + quotedName(date, Quotes::always) +
                            " is no day of the calendar written YYYY-MM-DD");
            return statusFailed;
        }
        settings.day = day;
    }
    return statusGoOn;
}

// The day number of the local date today.
std::optional<std::int64_t> today() {
    // std::time() reports failure as -1 and std::localtime() as a null pointer; both end up as an
    // empty result, which finish() turns into an error.
    std::time_t now = std::time(nullptr);
    const std::tm* local = now == static_cast<std::time_t>(-1) ? nullptr : std::localtime(&now);
    if (local == nullptr) {
        return std::nullopt;
    }
    // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 arrives as 124, 2 and 5 and is
    // passed on as 2024, 3 and 5.
    return dayNumber(local->tm_year + 1900, static_cast<unsigned>(local->tm_mon + 1),
                     static_cast<unsigned>(local->tm_mday));
}

enum class SourceEnd : std::uint8_t { read, failed, overBound };

// Reads `file` whole into the collection, `inputRead` counting the bytes
// of every source against maxInputSize, `rotated` text decoded from rot13;
// says why where it could not.
SourceEnd readSource(HostFile file, const std::string& shown, const std::string& entry,
                     bool rotated, QuipCollection& collection, std::uint64_t& inputRead) {
    static std::uint8_t buffer[lineFileBufferSize];
    while (!collection.textEnded() && !collection.binary()) {
        // One byte past the bound tells sources that hold more from ones
        // that fill it.
        std::uint64_t room = maxInputSize + 1 - inputRead;
        errno = 0;
        HostRead got = hostRead(
            file, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(room, sizeof buffer)));
        if (got.code != 0) {
            printError(shown + ": " + failureWords(entry, got.code, errno));
            return SourceEnd::failed;
        }
        if (got.count == 0) {
            break;
        }
        inputRead += got.count;
        if (inputRead > maxInputSize) {
            printError(shown + ": the sources hold more than " + maxInputSizeText +
                       ", far more than any collection of quips; nothing written");
            return SourceEnd::overBound;
        }
        if (rotated) {
            rotate13({buffer, got.count});
        }
        collection.feed({buffer, got.count});
    }
    return SourceEnd::read;
}

class Import {
  public:
    explicit Import(const Settings& settings)
        : settings_(settings), collection_(settings.rules, settings.verbose) {}

    // Reads every source, each in its folder as the run finds its files;
    // the count of those read.
    std::size_t readSources(const std::vector<std::string>& names) {
        std::size_t read = 0;
        for (const std::string& name : names) {
            read += readOne(name) ? 1u : 0u;
            if (overBound_) {
                break;
            }
        }
        return read;
    }

    /// The sources held more than maxInputSize: nothing is written.
    bool overBound() const { return overBound_; }
    bool anyUnreadable() const { return unreadable_ != 0; }

    int finish() {
        if (settings_.verbose) {
            listSkips();
        }
        for (const std::string& warning : warnings_) {
            printError(warning);
        }
        const std::vector<Quip>& quips = collection_.quips();
        if (quips.empty()) {
            if (settings_.verbose) {
                sumUpEntries();
            }
            printError("no usable quip in the sources; nothing written" + formatHint());
            return statusFailed;
        }
        std::optional<std::int64_t> day = settings_.day ? settings_.day : today();
        if (!day) {
            printError("the local date cannot be told; nothing written");
            return statusFailed;
        }
        std::vector<std::size_t> order = drawOrder(quips, settings_.seed);
        std::string file = dayFile(quips, order, *day);
        if (!write(file)) {
            return statusFailed;
        }
        if (unreadable_ != 0) {
            std::size_t others = read_.size();
            printError("the day's file was written from the other " +
                       (others == 1 ? std::string("source") : std::to_string(others) + " sources") +
                       " all the same");
        }
        if (settings_.verbose) {
            sumUp(*day);
        }
        int status = unreadable_ != 0 || !warnings_.empty() ? statusFindings : statusClean;
        if (quips.size() < quipsPerDay) {
            printError("only " + std::to_string(quips.size()) +
                       (quips.size() == 1 ? " usable quip" : " usable quips") +
                       ": the file's 50 repeat them");
            status = statusFindings;
        }
        return status;
    }

  private:
    // What became of a source.
    enum class Outcome : std::uint8_t {
        read,
        unreadable, ///< said why
        passedOver, ///< a fortune index, or a rotated file not asked for
    };

    bool readOne(const std::string& name) {
        if (!returnToStartFolder()) {
            ++unreadable_;
            return false;
        }
        Outcome outcome = name == "-"
                              ? readOpen(hostStandardInput(), standardInputName, "", "-", false)
                              : readNamed(name);
        unreadable_ += outcome == Outcome::unreadable ? 1u : 0u;
        passedOver_ += outcome == Outcome::passedOver ? 1u : 0u;
        return outcome == Outcome::read;
    }

    // The header of the fortune index `entry` of the current folder, if it
    // is one: looked at without waiting, so that a FIFO planted under its
    // name holds nothing up.
    static bool indexHead(const std::string& entry,
                          std::array<std::uint8_t, fortuneIndexHeaderSize>& head) {
        static std::uint8_t scratch[lineFileBufferSize];
        HostOpen opened = hostOpenToLook(entry.c_str(), scratch, sizeof scratch);
        if (opened.code != 0) {
            return false;
        }
        std::size_t got = 0;
        while (got < head.size()) {
            HostRead read = hostRead(opened.file, head.data() + got, head.size() - got);
            if (read.code != 0 || read.count == 0) {
                break;
            }
            got += read.count;
        }
        hostClose(opened.file);
        return got == head.size() && isFortuneIndex(head);
    }

    Outcome readNamed(const std::string& name) {
        static std::uint8_t scratch[lineFileBufferSize];
        NamedFile named;
        if (!enterFolderOf(name, named, FolderFailureNames::file)) {
            return Outcome::unreadable;
        }
        // NAME.dat beside NAME is its index, which a glob of the folder
        // names too.
        const std::string suffix = fortuneIndexSuffix;
        if (named.entry.size() > suffix.size() && named.entry.ends_with(suffix) &&
            identityOfEntry(named.entry.substr(0, named.entry.size() - suffix.size()))) {
            return Outcome::passedOver;
        }
        std::string shown = quotedName(shownAsFound(named));
        std::array<std::uint8_t, fortuneIndexHeaderSize> head{};
        // A twin without an index of its own has its fortune file's: left
        // out, a rotated file's twin would bring its rot13 back in.
        std::string indexed = shownAsFound(named);
        const std::string twin = fortuneTwinSuffix;
        bool indexFound = indexHead(named.entry + suffix, head);
        if (!indexFound && named.entry.size() > twin.size() && named.entry.ends_with(twin)) {
            std::string base = named.entry.substr(0, named.entry.size() - twin.size());
            indexFound = indexHead(base + suffix, head);
            indexed = named.folder + entryAsFound(base);
        }
        bool rotated = indexFound && marksRotated(head);
        if (rotated && !settings_.rotated) {
            if (settings_.verbose) {
                notes_.push_back(shown + ": left out, rotated (rot13) as its index " +
                                 quotedName(indexed + suffix) +
                                 " says; --rotated imports it, decoded");
            }
            return Outcome::passedOver;
        }
        errno = 0;
        HostOpen opened = hostOpenExisting(named.entry.c_str(), scratch, sizeof scratch);
        if (opened.code != 0) {
            printError(shown + ": " + failureWords(named.entry, opened.code, errno));
            return Outcome::unreadable;
        }
        Outcome outcome =
            readOpen(opened.file, shown, named.entry, commandWord(shownAsFound(named)), rotated);
        hostClose(opened.file);
        return outcome;
    }

    // `command`: the source as a command line names it; `rotated`: its text
    // is rot13.
    Outcome readOpen(HostFile file, const std::string& shown, const std::string& entry,
                     const std::string& command, bool rotated) {
        SourceRead source{shown, false, {}};
        source.identified = hostFileIdentity(file, source.identity);
        collection_.beginSource(shown);
        SourceEnd end = readSource(file, shown, entry, rotated, collection_, inputRead_);
        if (end != SourceEnd::read) {
            overBound_ = end == SourceEnd::overBound;
            collection_.dropSource();
            return Outcome::unreadable;
        }
        SourceSummary summary = collection_.endSource();
        if (summary.fortuneIndex) {
            return Outcome::passedOver;
        }
        if (summary.unmarkedUtf16) {
            printError(shown +
                       ": UTF-16 text without a byte-order mark, as cmd /u writes it, "
                       "not read as such unasked; import it with: " +
                       encodingCommand("utf-16", command));
            return Outcome::unreadable;
        }
        if (summary.binary) {
            printError(shown + ": a binary file, not a collection of quips");
            return Outcome::unreadable;
        }
        if (settings_.verbose) {
            summaries_.push_back(describe(shown, summary));
        }
        if (summary.otherCodePageEntries != 0) {
            // Said whether or not --verbose lists the entries: text that
            // would reach callers garbled is never passed over in silence.
            std::uint64_t count = summary.otherCodePageEntries;
            const char* likely = encodingName(summary.likelyEncoding);
            warnings_.push_back(shown + ": " +
                                (count == 1 ? std::string("an entry reads")
                                            : std::to_string(count) + " entries read") +
                                " as text in " + likely + ", not in code page 437, and " +
                                (count == 1 ? "was" : "were") + " skipped; import " +
                                (count == 1 ? "it" : "them") +
                                " with: " + encodingCommand(likely, command));
        }
        read_.push_back(source);
        return Outcome::read;
    }

    // The import of the source `command` names in `encoding`, with this
    // run's other options, as a message suggests it.
    std::string encodingCommand(const char* encoding, const std::string& command) const {
        return programWord("quipz-import") + " " + settings_.given + "--encoding " + encoding +
               " " + command;
    }

    static std::string describe(const std::string& shown, const SourceSummary& summary) {
        const char* as = summary.format == CollectionFormat::fortune      ? "a fortune file"
                         : summary.format == CollectionFormat::paragraphs ? "paragraphs"
                                                                          : "a quip file";
        std::string text =
            shown + ": read as " + as + " in " + encodingName(summary.encoding) + ": " +
            std::to_string(summary.entries) + " entries, " + std::to_string(summary.usable) +
            " usable" +
            usableParts(summary.usable, summary.laidOut,
                        summary.encoding == TextEncoding::codePage437 ? summary.utf8Entries : 0);
        if (summary.ctrlZLine != 0) {
            text += "; its text ends at the Ctrl-Z in line " + std::to_string(summary.ctrlZLine);
        }
        return text;
    }

    // What may tell why nothing was usable: --format only where the format
    // found is the likely cause, every entry one of many lines (five or more
    // on the average: a quip file with holes read as paragraphs, say), not
    // where the entries' text is, or entries of three lines are.
    std::string formatHint() const {
        std::uint64_t entries = collection_.entries();
        bool formatLikely = !settings_.rules.format && entries != 0 &&
                            collection_.skipped(SkipReason::notTwoLines) +
                                    collection_.skipped(SkipReason::tooLong) ==
                                entries &&
                            collection_.lines() >= 5 * entries;
        std::string hint = formatLikely ? "--format tells how to read a source" : "";
        if (!settings_.verbose) {
            hint += (hint.empty() ? "" : ", ") + std::string("--verbose what was skipped");
        }
        return hint.empty() ? hint : " (" + hint + ")";
    }

    void listSkips() const {
        const std::vector<std::string>& names = collection_.sourceNames();
        for (const SkippedEntry& skip : collection_.skips()) {
            writeText(stderr, names[skip.source] + ":" + std::to_string(skip.line) +
                                  ": skipped: " + skip.detail + "\n");
        }
        for (const std::string& summary : summaries_) {
            printError(summary);
        }
        for (const std::string& note : notes_) {
            printError(note);
        }
    }

    // How many of the usable quips were taken as typed and how many laid out
    // anew, where any was; and how many were read as UTF-8 in a source that
    // is not UTF-8 throughout.
    static std::string usableParts(std::uint64_t usable, std::uint64_t laidOut,
                                   std::uint64_t utf8 = 0) {
        std::string parts;
        if (laidOut != 0) {
            parts = std::to_string(usable - laidOut) + " as typed, " + std::to_string(laidOut) +
                    " laid out";
        }
        if (utf8 != 0) {
            parts += (parts.empty() ? "" : "; ") + std::to_string(utf8) + " of them in utf-8";
        }
        return parts.empty() ? parts : " (" + parts + ")";
    }

    // The entries read, usable and skipped by reason.
    void sumUpEntries() const {
        std::size_t usable = collection_.quips().size();
        std::uint64_t skipped = collection_.entries() - usable;
        std::string reasons;
        for (std::size_t i = 0; i < skipReasonCount; ++i) {
            auto reason = static_cast<SkipReason>(i);
            if (collection_.skipped(reason) != 0) {
                reasons += (reasons.empty() ? ": " : ", ") +
                           std::to_string(collection_.skipped(reason)) + " " +
                           skipReasonCounted(reason);
            }
        }
        printError(std::to_string(collection_.entries()) + " entries read, " +
                   std::to_string(usable) + " usable" + usableParts(usable, collection_.laidOut()) +
                   ", " + std::to_string(skipped) + " skipped" + reasons);
    }

    // The entries, then the day's place in the order.
    void sumUp(std::int64_t day) const {
        sumUpEntries();
        std::size_t usable = collection_.quips().size();
        std::size_t first = firstPosition(day, usable);
        std::size_t last = (first + quipsPerDay - 1) % usable;
        std::string positions =
            usable < quipsPerDay ? "the " + std::to_string(usable) + " from position " +
                                       std::to_string(first + 1) + " on, repeated to fill 50"
            : last > first
                ? "positions " + std::to_string(first + 1) + " to " + std::to_string(last + 1) +
                      " of " + std::to_string(usable)
                : "positions " + std::to_string(first + 1) + " to " + std::to_string(usable) +
                      " and 1 to " + std::to_string(last + 1) + " of " + std::to_string(usable);
        std::size_t days = (usable + quipsPerDay - 1) / quipsPerDay;
        std::size_t cycle = usable / std::gcd(usable, quipsPerDay);
        printError("day " + std::to_string(day) + ": " + positions + "; every quip shows within " +
                   std::to_string(days) + (days == 1 ? " day" : " days") +
                   ", and the same file comes again after " + std::to_string(cycle) +
                   (cycle == 1 ? " day" : " days"));
    }

    // The output, unless it is one of the sources, replaced whole by `file`.
    bool write(const std::string& file) {
        auto bytes = reinterpret_cast<const std::uint8_t*>(file.data());
        if (settings_.output == "-") {
            HostFileIdentity standardOutput;
            if (hostFileIdentity(hostStandardOutput(), standardOutput) &&
                isASource(standardOutput, "standard output")) {
                return false;
            }
            errno = 0;
            HostWrite wrote = hostWrite(hostStandardOutput(), bytes, file.size());
            if (wrote.code != 0) {
                printError(std::string("standard output: ") + failureWords("", wrote.code, errno));
                return false;
            }
            return true;
        }
        NamedFile named;
        if (!returnToStartFolder() || !enterFolderOf(settings_.output, named)) {
            return false;
        }
        std::string shown = quotedName(shownAsFound(named));
        // Looked at without waiting: a FIFO as the output has no writer but
        // this program.
        std::optional<HostFileIdentity> existing = identityOfEntry(named.entry);
        if (existing && isASource(*existing, shown)) {
            return false;
        }
        if (isBoardFile(named.entry, bulletinFileName)) {
            printError(shown +
                       ": the output is the folder's bulletin, which a run writes; "
                       "quipz-import writes the quip file, " +
                       std::string(quipFileName));
            return false;
        }
        WholeFileWrite wrote = replaceWholeFile(named.entry, {bytes, file.size()});
        if (wrote.code != 0) {
            printError(shown + ": " + failureWords(named.entry, wrote.code, wrote.error));
            return false;
        }
        return true;
    }

    bool isASource(const HostFileIdentity& identity, const std::string& shown) const {
        for (const SourceRead& source : read_) {
            // An unidentified source is passed over, as its empty identity says nothing about
            // which file it was.
            if (source.identified && source.identity == identity) {
                printError(shown + ": the output is the source " + source.shown +
                           ", and a source is never written");
                return true;
            }
        }
        return false;
    }

    const Settings& settings_;
    QuipCollection collection_;
    std::vector<SourceRead> read_;
    std::vector<std::string> summaries_;
    // What every run says, after the skips that --verbose lists.
    std::vector<std::string> warnings_;
    std::size_t unreadable_ = 0;
    std::uint64_t inputRead_ = 0;
    bool overBound_ = false;
    std::size_t passedOver_ = 0;
    // What --verbose says of sources left out.
    std::vector<std::string> notes_;
};

} // namespace

int main(int argc, char** argv) {
    setProgramName("quipz-import");
    Settings settings;
    std::vector<std::string> sources;
    int status = readSettings(argc, argv, settings, sources);
    if (status != statusGoOn) {
        return status;
    }
    discardUnfinishedAtEnd();
    Import import(settings);
    std::size_t read = import.readSources(sources);
    if (import.overBound()) {
        return statusFailed;
    }
    if (read == 0) {
        printError(!import.anyUnreadable()
                       ? "no collection among the sources, only fortune indexes and rotated "
                         "files (--rotated reads those); nothing written"
                   : sources.size() == 1 ? "the source cannot be read; nothing written"
                                         : "no source can be read; nothing written");
        return statusFailed;
    }
    return import.finish();
}
