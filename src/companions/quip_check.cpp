/*
 * Puts the findings of a quip file's reading into English, one message at a time. findingMessage
 * picks the wording by the finding's kind and hands the longer ones to a helper, which relies on
 * the fields that findingsOf's passes fill for that kind. notJudgedMessage covers the readings
 * that have a state other than `read`, and so no findings. Nothing here opens the file: the
 * numbers and excerpts come from the reading as they are.
 */
#include "companions/quip_check.h"

#include "companions/companion.h"
#include "companions/quoting.h"
#include "companions/whole_file.h"
#include "textfile/line_file.h"

#include <array>
#include <cstdio>
#include <span>

namespace {

std::string decimal(std::uint64_t value) {
    return std::to_string(value);
}

// Takes a share from 0 to 1 and keeps one decimal: 0.025 becomes "2.5 %".
std::string percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", share * 100.0);
    return text;
}

// " (and N more)", or nothing.
std::string andMore(std::uint64_t more) {
    return more != 0 ? " (and " + decimal(more) + " more)" : std::string();
}

const char* partOfLine(std::uint64_t line) {
    return line % 2 == 1 ? "setup" : "punch";
}

std::string shown(const std::vector<std::uint8_t>& bytes) {
    return quotedText(std::span<const std::uint8_t>(bytes));
}

// ASCII's names for the control bytes, as editors show them.
constexpr auto controlNames = std::to_array<const char*>({
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",
});
// The array takes its size from the list, so a name dropped or added by mistake, which would shift
// those after it, stops the build here.
static_assert(controlNames.size() == 0x20, "one name for each byte below the blank");

// Takes a byte below 0x20 or 0x7F, the ones findControlBytes reports; another value would index
// past the table.
const char* controlName(std::uint8_t byte) {
    return byte == 0x7F ? "DEL" : controlNames[byte];
}

// The sed command replaces however many carriage returns end a line, none included, by exactly
// one, so lines that already end rightly do not gain a second.
std::string lineEndFix(const std::string& name) {
    std::string word = commandWord(name);
    return "unix2dos " + word + " (or: sed -i 's/\\r*$/\\r/' " + word + ")";
}

// The count is the last line with text, not the number of lines, so empty lines at the end are not
// named. It is at least 101. The 100 and 50 in the words here and in shortFile are typed out and
// must follow usedLines and quipCount in quip_reading.cpp.
std::string unusedLines(const QuipFinding& finding) {
    return (finding.count == 101 ? std::string("line 101 is")
                                 : "lines 101 to " + decimal(finding.count) + " are") +
           " never used: a run reads lines 1 to 100 only (50 quips)";
}

std::string shortFile(const QuipFinding& finding) {
    std::string which = finding.quip == 50  ? "quip 50 comes"
                        : finding.quip == 1 ? "every quip comes"
                                            : "quips " + decimal(finding.quip) + " to 50 come";
    return "the file ends after line " + decimal(finding.count) +
           ", short of the 100 a run reads: " + which +
           " out with an empty setup or punch line, on about " + percent(finding.share) +
           " of days";
}

// Both subtractions are unsigned and rely on findLongLine: the count is above maxLineLength, and
// the excerpt is the start of the cut part, 80 bytes at most. With 200 bytes cut, 80 are shown and
// "120 bytes more" follows.
std::string longLine(const QuipFinding& finding) {
    std::uint64_t cut = finding.count - maxLineLength;
    std::uint64_t notShown = cut - finding.excerpt.size();
    return "line of " + decimal(finding.count) + " bytes: a run takes the first " +
           decimal(maxLineLength) + " and cuts " + shown(finding.excerpt) +
           (notShown != 0 ? " and " + decimal(notShown) + " bytes more" : std::string());
}

// `more` counts control bytes of every kind after the first, while the first escape and the first
// bell are also named by themselves. When the first control byte is an escape, its column
// therefore appears twice.
std::string controlBytes(const QuipFinding& finding) {
    std::string message = std::string("control byte ") + controlName(finding.byte) + " at column " +
                          decimal(finding.column) + andMore(finding.more) +
                          ": the board passes it to callers as it is";
    // Columns start at 1, so 0 means that the line has none.
    if (finding.escapeColumn != 0) {
        message += "; the escape (ESC) at column " + decimal(finding.escapeColumn) +
                   " starts a command to the caller's terminal";
    }
    if (finding.bellColumn != 0) {
        message += "; the bell (BEL) at column " + decimal(finding.bellColumn) +
                   " rings the caller's bell";
    }
    return message;
}

} // namespace

// `name` comes in unquoted: the commands pass it through commandWord, so that it stands as a word
// of a command line. A new kind needs a case here, or its message comes out empty.
std::string findingMessage(const QuipFinding& finding, const std::string& name) {
    switch (finding.kind) {
    case QuipFindingKind::unixLineEnds:
        return "no carriage return in the file, only line feeds (Unix line ends): a run reads "
               "the whole file as one line, so line 1 is its first " +
               decimal(maxLineLength) +
               " bytes and every other line is empty; fix it with: " + lineEndFix(name);
    case QuipFindingKind::loneLineFeed:
        return "line feed without a carriage return at column " + decimal(finding.column) +
               andMore(finding.more) +
               ": a run ends lines at a carriage return only, so this line goes on to the next "
               "one; fix it with: " +
               lineEndFix(name);
    case QuipFindingKind::unusedLines:
        return unusedLines(finding);
    case QuipFindingKind::emptyFile:
        return "the file is empty: every quip comes out empty";
    case QuipFindingKind::shortFile:
        return shortFile(finding);
    // The count includes line ends but the excerpt does not, so the excerpt can be empty with a
    // count above 0: a lone CR LF behind the Ctrl-Z counts 2 bytes and has no words to show.
    case QuipFindingKind::ctrlZ:
        return "Ctrl-Z ends the text here: a run never reads the " + decimal(finding.count) +
               " bytes behind it" +
               (finding.excerpt.empty() ? std::string()
                                        : ", which begin " + shown(finding.excerpt));
    // The share is that of the whole quip, so a quip with both lines empty gets two findings with
    // the same share, which are not to be added up.
    case QuipFindingKind::emptyLine:
        return "empty line: quip " + decimal(finding.quip) + " has an empty " +
               partOfLine(finding.line) + " line, drawn on about " + percent(finding.share) +
               " of days";
    case QuipFindingKind::longLine:
        return longLine(finding);
    // The excerpt is shown twice, as the character meant and as its separate bytes: an e with an
    // acute accent is the two bytes C3 A9, two characters in code page 437. The command writes to
    // NEW because a shell empties the target of ">" before iconv could read it.
    case QuipFindingKind::utf8Text: {
        std::string character(finding.excerpt.begin(), finding.excerpt.end());
        return "UTF-8 text at column " + decimal(finding.column) + ": " +
               quotedName(character, Quotes::always) + " shows to callers as " +
               shown(finding.excerpt) + andMore(finding.more) +
               "; the board's text is code page 437: convert the file with: "
               "iconv -f UTF-8 -t CP437 " +
               commandWord(name) + " >NEW, then put NEW in its place";
    }
    case QuipFindingKind::controlBytes:
        return controlBytes(finding);
    case QuipFindingKind::malformedColourCode:
        return shown(finding.excerpt) + " at column " + decimal(finding.column) +
               " is no colour code (a colour is \"@\", two hexadecimal digits, \"@\"): callers "
               "see it as text";
    }
    // Reached just for a value outside the enumeration. Without a default case, compilers can warn
    // of a kind that the switch leaves out.
    return {};
}

// A reading whose state is `read` has nothing to explain and gives an empty string.
std::string notJudgedMessage(const QuipReading& reading, const std::string& entry) {
    switch (reading.state) {
    case QuipFileState::read:
        break;
    // The code is a single byte, so it fills three digits at most and the text fits the buffer;
    // code 2 is written as 002.
    case QuipFileState::cannotRead: {
        char run[64];
        std::snprintf(run, sizeof run, " (a run of quipz ends with Runtime error %03u)",
                      reading.code);
        return failureWords(entry, reading.code, reading.error) + run;
    }
    case QuipFileState::binary:
        return "a binary file, not a quip file of text lines";
    case QuipFileState::tooLarge:
        return std::string("larger than ") + maxWholeFileSizeText +
               ", which no quip file is: not checked";
    case QuipFileState::changed:
        return "changed while it was read; check it again";
    }
    return {};
}
