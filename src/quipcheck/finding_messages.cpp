/*
 * Turns a finding about a quip file, or the reason a file was not judged, into one message: what
 * was found, what a run or its callers make of it and, for many kinds, a command that mends it.
 * findingMessage picks the wording by the finding's kind, notJudgedMessage by the reading's state.
 * The helpers keep no state between calls and trust the finding's fields to be filled in for its
 * kind. The advice depends on where the file lies, since some files are mended or replaced and
 * others only imported, and on whether POSIX tools are at hand.
 */
#include "quipcheck/finding_messages.h"

#include "command/messages.h"
#include "command/quoting.h"
#include "command/whole_file_io.h"
#include "displaycode/display_codes.h"
#include "quips/quip_selection.h"
#include "runtime/check_io.h"
#include "textfile/line_file.h"
#include "unicode/utf8.h"

#include <array>
#include <cstdio>
#include <span>

namespace {

std::string decimal(std::uint64_t value) {
    return std::to_string(value);
}

// Takes a fraction, not a percentage: 0.125 becomes "12.5 %".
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
// The array takes its size from the list and is indexed by the byte itself. This catches a name
// left out or added, but not two names in the wrong order.
static_assert(controlNames.size() == 0x20, "one name for each byte below the blank");

// `byte` must be below 0x20 or be 0x7F, as other values would index past the table. 0x1B, for
// example, is entry 27, "ESC".
const char* controlName(std::uint8_t byte) {
    return byte == 0x7F ? "DEL" : controlNames[byte];
}

// The quip file and the files of the display folder are the ones a message may tell the user to
// edit or replace; a file from elsewhere and standard input get an import command instead.
bool fixedInPlace(QuipFilePlace place) {
    return place == QuipFilePlace::quipFile || place == QuipFilePlace::displayFolder;
}

// The import, as a command line names it.
std::string importProgram() {
    return programWord("quipz-import");
}

// The import of the file as a command line.
std::string importCommand(const std::string& name, QuipFilePlace place) {
    // Standard input has no name to give, so "-" takes its place; a file's name goes through
    // commandWord to stand as one word of the command.
    return importProgram() + " " +
           (place == QuipFilePlace::standardInput ? "-" : commandWord(name));
}

// The file of the display folder made anew by the import, where no tool of
// a POSIX system is at hand to fix it in place.
std::string remade(const std::string& name) {
    // Called only once fixedInPlace has held, so `name` is a file's name here and "-" needs no
    // case. The result goes to a second file because the import is still reading the first.
    return "make the file anew with: " + importProgram() + " -o NEW " + commandWord(name) +
           ", then put NEW in its place";
}

// A file from elsewhere, such as a packaged collection, is never edited: the
// import makes the quip file of it.
std::string importFix(const std::string& name, QuipFilePlace place) {
    return "make a quip file from it with: " + importCommand(name, place);
}

// unix2dos leaves a file with control bytes as it is, as a binary file,
// unless forced, and converts one that begins as UTF-16 does; sed does
// neither.
std::string lineEndFix(const QuipFinding& finding, const std::string& name, QuipFilePlace place) {
    // The place is asked before the tools, so that a file from elsewhere gets no editing command
    // even where sed and unix2dos are at hand.
    if (!fixedInPlace(place)) {
        return importFix(name, place);
    }
    if (!posixToolsAtHand()) {
        return "quipz-import reads either line end; " + remade(name);
    }
    std::string word = commandWord(name);
    // The pattern takes all the carriage returns at a line's end, none included, and puts back
    // exactly one. A line without one gains it, and a line that already has one is not given a
    // second, so a file of mixed line ends comes out even.
    std::string sed = "sed -i 's/\\r*$/\\r/' " + word;
    if (finding.unix2dosUtf16) {
        return "fix it with: " + sed;
    }
    return "fix it with: unix2dos " + std::string(finding.unix2dosBinary ? "-f " : "") + word +
           " (or: " + sed + ")";
}

// Pads to at least four digits: the bytes E2 82 AC give "U+20AC", while a code point above FFFF
// simply takes more, which `text` has room for. `character` should hold a whole UTF-8 character;
// the caller checks that it is not empty.
std::string codePointOf(const std::vector<std::uint8_t>& character) {
    char text[16];
    std::snprintf(
        text, sizeof text, "U+%04X",
        static_cast<unsigned>(decodeUtf8(std::span<const std::uint8_t>(character)).codePoint));
    return text;
}

// The same bytes are quoted twice, once decoded as UTF-8 and once as the board shows them: an e
// with an acute accent is C3 A9, which callers see as two characters of code page 437. The rest of
// the message then depends on the place, on whether the whole file is UTF-8 and on whether code
// page 437 lacks some of its characters.
std::string utf8Text(const QuipFinding& finding, const std::string& name, QuipFilePlace place) {
    std::string character(finding.excerpt.begin(), finding.excerpt.end());
    std::string message = "UTF-8 text at column " + decimal(finding.column) + ": " +
                          quotedUtf8Text(character) + " shows to callers as " +
                          shown(finding.excerpt) + andMore(finding.more) +
                          "; the board's text is code page 437";
    // Every character in code page 437 and the file UTF-8 throughout: iconv
    // converts the file as it is.
    if (fixedInPlace(place) && !finding.lackingInFile && finding.fileIsUtf8) {
        if (!posixToolsAtHand()) {
            return message + ": quipz-import converts it; " + remade(name);
        }
        // The output goes to NEW because a shell empties the target of ">" before iconv starts, so
        // naming the same file twice would lose its text.
        return message + ": convert the file with: iconv -f UTF-8 -t CP437//TRANSLIT " +
               commandWord(name) + " >NEW, then put NEW in its place";
    }
    // The character lacking may be another than the one quoted first, so it is named with a column
    // of its own. When this line lacks none but the file does, only the fact is told.
    if (!finding.lacking.empty()) {
        std::string lacking(finding.lacking.begin(), finding.lacking.end());
        message += ", which lacks " + quotedUtf8Text(lacking) + " (" +
                   codePointOf(finding.lacking) + ") at column " + decimal(finding.lackingColumn);
    } else if (finding.lackingInFile) {
        message += ", and other lines hold characters it lacks";
    }
    if (!fixedInPlace(place)) {
        return message + ": " + importFix(name, place) + ", which converts it";
    }
    // A file that is UTF-8 throughout gets this far only with lackingInFile set, since the iconv
    // advice above has returned for the others; hence the words on transliterating. The other
    // wording is for a file that mixes encodings.
    return message +
           (finding.fileIsUtf8 ? ": quipz-import transliterates what it lacks"
                               : ": quipz-import converts each quip from what it is in") +
           "; " + remade(name);
}

// The import of a file in `encoding`, which it must be told.
std::string otherCodePage(const QuipFinding& finding, const std::string& name,
                          QuipFilePlace place) {
    std::string code = encodingName(finding.encoding);
    // Both excerpts go through shown, so `meant` has to hold the intended text in the board's own
    // bytes, not in the file's. For an e with an acute accent in Windows-1252, the excerpt is E9
    // and `meant` is 82.
    std::string message = "text in " + code + ", not code page 437, at column " +
                          decimal(finding.column) + ": callers see " + shown(finding.excerpt) +
                          " for " + shown(finding.meant);
    // Ends in a blank, as both messages below add their next argument directly.
    std::string command = importProgram() + " --encoding " + code + " ";
    if (!fixedInPlace(place)) {
        return message + "; make a quip file from it with: " + command +
               (place == QuipFilePlace::standardInput ? "-" : commandWord(name));
    }
    return message + "; make the file anew with: " + command + "-o NEW " + commandWord(name) +
           ", then put NEW in its place";
}

std::string byteOrderMark(const std::string& name, QuipFilePlace place) {
    // The length of 3 leaves out the literal's closing NUL, which would otherwise be quoted as a
    // fourth byte.
    std::string message = "a UTF-8 byte-order mark begins the file: callers see " +
                          quotedText(std::span<const std::uint8_t>(
                              reinterpret_cast<const std::uint8_t*>("\xEF\xBB\xBF"), 3)) +
                          " before line 1";
    if (!fixedInPlace(place)) {
        return message + "; " + importFix(name, place) + ", which drops it";
    }
    if (!posixToolsAtHand()) {
        return message + "; quipz-import drops it: " + remade(name);
    }
    // The address 1 and the anchor ^ confine the edit to the start of the file, so the same three
    // bytes further on are kept. The doubled backslashes reach sed as single ones.
    return message + "; remove it with: sed -i '1s/^\\xEF\\xBB\\xBF//' " + commandWord(name);
}

std::string collection(const QuipFinding& finding, const std::string& name, QuipFilePlace place) {
    // Each format but fortune is worded as paragraphs, so a format added to CollectionFormat needs
    // its own case here.
    std::string what = finding.format == CollectionFormat::fortune
                           ? "a fortune file: lines between % lines are entries"
                           : "a file of paragraphs: paragraphs between empty lines are entries";
    // The import would write to the very name it reads, so the collection has to be renamed first.
    // The command therefore names quips.txt, the name just suggested, and not `name`.
    if (place == QuipFilePlace::quipFile) {
        return what +
               "; keep it under another name, such as quips.txt, since quipz-import "
               "writes QUIPZ.TXT, and make a quip file from it with: " +
               importProgram() + " quips.txt";
    }
    // A collection in the display folder is imported too, although fixedInPlace holds for it: its
    // entries have to become quips, which no edit of line ends or characters does.
    return what + "; " + importFix(name, place);
}

// finding.count is in columns here. Its unit changes with the kind: bytes of the line in longLine,
// bytes after the Ctrl-Z for ctrlZ, and lines of the file in unusedLines and shortFile.
std::string wideLine(const QuipFinding& finding) {
    return "line of " + decimal(finding.count) + " columns, wider than the " +
           decimal(quipRowColumns) + " that fit the caller's row from column " +
           decimal(quipColumn) + ": " + shown(finding.excerpt) + " shows on a row of its own";
}

std::string boardCode(const QuipFinding& finding) {
    std::string code =
        shown(finding.excerpt) + " at column " + decimal(finding.column) + andMore(finding.more);
    // The test for an empty excerpt must come first, as it guards the look at byte 0. That byte
    // alone tells a pipe code, such as "|07", from the "@" codes.
    if (!finding.excerpt.empty() && finding.excerpt[0] == '|') {
        return "pipe code " + code +
               ": a board that reads pipe codes, or shows the bulletin exported to them, may "
               "run it";
    }
    return code + " is a code, but no colour code, @CLS@ or @PAUSE@: a board may run it "
                  "(boards show a caller's data, include files or run programs by such codes)";
}

std::string unusedLines(const QuipFinding& finding) {
    std::string first = decimal(quipFileLines + 1);
    return (finding.count == quipFileLines + 1
                ? "line " + first + " is"
                : "lines " + first + " to " + decimal(finding.count) + " are") +
           " never used: a run reads lines 1 to " + decimal(quipFileLines) + " only (" +
           decimal(quipFileQuips) + " quips)";
}

std::string shortFile(const QuipFinding& finding) {
    std::string last = decimal(quipFileQuips);
    // finding.quip is the first quip the short file spoils, and those after it are spoilt too.
    // Were there 10 quips, 10 would give "quip 10 comes", 1 "every quip comes" and 7 "quips 7 to
    // 10 come"; each wording carries its own verb.
    std::string which = finding.quip == quipFileQuips ? "quip " + last + " comes"
                        : finding.quip == 1
                            ? "every quip comes"
                            : "quips " + decimal(finding.quip) + " to " + last + " come";
    return "the file ends after line " + decimal(finding.count) + ", short of the " +
           decimal(quipFileLines) + " a run reads: " + which +
           " out with an empty setup or punch line, on about " + percent(finding.share) +
           " of days";
}

std::string longLine(const QuipFinding& finding) {
    // Both subtractions are unsigned, so the line must be no shorter than maxLineLength and the
    // excerpt no longer than the part cut off, or the numbers wrap round to huge ones. Were the
    // limit 255, a line of 300 bytes would lose 45; with 20 of them in the excerpt, "25 bytes
    // more" is added.
    std::uint64_t cut = finding.count - maxLineLength;
    std::uint64_t notShown = cut - finding.excerpt.size();
    return "line of " + decimal(finding.count) + " bytes: a run takes the first " +
           decimal(maxLineLength) + " and cuts " + shown(finding.excerpt) +
           (notShown != 0 ? " and " + decimal(notShown) + " bytes more" : std::string());
}

std::string controlBytes(const QuipFinding& finding) {
    std::string message = std::string("control byte ") + controlName(finding.byte) + " at column " +
                          decimal(finding.column) + andMore(finding.more) +
                          ": the board passes it to callers as it is";
    // Columns count from 1, so 0 means the line has no such byte. The three checks are
    // independent: a line with both an escape and a bell gets both warnings, even when one of them
    // is the byte named at the start.
    if (finding.escapeColumn != 0) {
        message += "; the escape (ESC) at column " + decimal(finding.escapeColumn) +
                   " starts a command to the caller's terminal";
    }
    if (finding.bellColumn != 0) {
        message += "; the bell (BEL) at column " + decimal(finding.bellColumn) +
                   " rings the caller's bell";
    }
    if (finding.ctrlAColumn != 0) {
        message += "; the Ctrl-A (SOH) at column " + decimal(finding.ctrlAColumn) +
                   " starts a Ctrl-A code, which a board may run";
    }
    return message;
}

} // namespace

std::string findingMessage(const QuipFinding& finding, const std::string& name,
                           QuipFilePlace place) {
    // Without a default, a compiler that warns of unhandled enumerators points here when a kind is
    // added.
    switch (finding.kind) {
    case QuipFindingKind::unixLineEnds:
        return "no carriage return in the file, only line feeds (Unix line ends): a run reads "
               "the whole file as one line, so line 1 is its first " +
               decimal(maxLineLength) + " bytes and every other line is empty; " +
               lineEndFix(finding, name, place);
    case QuipFindingKind::loneLineFeed:
        return "line feed without a carriage return at column " + decimal(finding.column) +
               andMore(finding.more) +
               ": a run ends lines at a carriage return only, so this line goes on to the next "
               "one; " +
               lineEndFix(finding, name, place);
    case QuipFindingKind::unusedLines:
        return unusedLines(finding);
    case QuipFindingKind::emptyFile:
        return "the file is empty: every quip comes out empty";
    case QuipFindingKind::shortFile:
        return shortFile(finding);
    case QuipFindingKind::ctrlZ:
        return "Ctrl-Z ends the text here: a run never reads the " + decimal(finding.count) +
               " bytes behind it" +
               (finding.excerpt.empty() ? std::string()
                                        : ", which begin " + shown(finding.excerpt));
    case QuipFindingKind::emptyLine:
        return "empty line: quip " + decimal(finding.quip) + " has an empty " +
               partOfLine(finding.line) + " line, drawn on about " + percent(finding.share) +
               " of days";
    case QuipFindingKind::longLine:
        return longLine(finding);
    case QuipFindingKind::utf8Text:
        return utf8Text(finding, name, place);
    case QuipFindingKind::controlBytes:
        return controlBytes(finding);
    case QuipFindingKind::malformedColourCode:
        return shown(finding.excerpt) + " at column " + decimal(finding.column) +
               " is no colour code (a colour is \"@\", two hexadecimal digits, \"@\"): callers "
               "see it as text";
    case QuipFindingKind::collection:
        return collection(finding, name, place);
    case QuipFindingKind::wideLine:
        return wideLine(finding);
    case QuipFindingKind::boardCode:
        return boardCode(finding);
    case QuipFindingKind::otherCodePage:
        return otherCodePage(finding, name, place);
    case QuipFindingKind::byteOrderMark:
        return byteOrderMark(name, place);
    }
    // Reached only by a kind the switch does not list, which gives an empty message.
    return {};
}

// `entry` names the file in the words of a failure, while `name` goes into the import command,
// where an empty one or "-" means standard input. A file that was read has nothing to explain and
// gives an empty string.
std::string notJudgedMessage(const QuipReading& reading, const std::string& entry,
                             const std::string& name) {
    switch (reading.state) {
    case QuipFileState::read:
        break;
    case QuipFileState::cannotRead: {
        // The words come as an array of fixed length, so the string below is built from its two
        // ends and does not look for a closing NUL.
        std::array<std::uint8_t, runtimeErrorLength> run = runtimeErrorWords(reading.code);
        return failureWords(entry, reading.code, reading.error) + " (a run of quipz ends with " +
               std::string(run.begin(), run.end()) + ")";
    }
    case QuipFileState::binary:
        return "a binary file, not a quip file of text lines";
    case QuipFileState::utf16:
    case QuipFileState::utf16Unmarked:
        // The two UTF-16 states differ only in how the text is described. The import has to be
        // told the encoding in both, and it writes to NEW, so the source stays as it is until the
        // user replaces it.
        return std::string(reading.state == QuipFileState::utf16
                               ? "UTF-16 text, as Windows Notepad saves \"Unicode\""
                               : "UTF-16 text without a byte-order mark, as cmd /u writes it") +
               ", which a run reads as bytes, every other one a NUL: make a quip file of it "
               "with: " +
               importProgram() + " --encoding utf-16 -o NEW " +
               (name.empty() || name == "-" ? std::string("-") : commandWord(name)) +
               ", then put NEW in its place";
    case QuipFileState::tooLarge:
        return std::string("larger than ") + maxWholeFileSizeText +
               ", which no quip file is: not checked";
    }
    return {};
}
