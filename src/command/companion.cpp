/*
 * Holds what the companions share: error and version messages, the command line, entering a file's
 * folder, and wording failures. A path is split into folder and entry, the folder becomes the
 * current directory, and the later lookups take the bare entry there, so their answers depend on
 * enterFolderOf having succeeded first. Failure codes travel with the errno of the same call, and
 * the words are chosen from the host's refusal, then the name lookup, then the system's error.
 */
#include "command/companion.h"

#include "command/quoting.h"
#include "host/host_file.h"
#include "runtime/ascii_case.h"
#include "runtime/version.h"
#include "textfile/line_file.h"

#include "runtime/report_codes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <string_view>
#include <vector>

namespace {

// Only the pointer is kept, so a name given to setProgramName must live as long as messages may be
// printed.
const char* programName = "quipz";

// What is wrong with the option getopt_long has just refused. Its own
// messages would show the argument raw, and an argument may be a name that
// a wildcard took from a shared folder, escapes and all.
std::string badOption(const std::vector<option>& options, char** argv) {
    const char* given = argv[optind - 1];
    // optopt is the letter of a known option used wrongly or of an unknown short one, and 0 for a
    // long name that is unknown or ambiguous; the test for 0 leaves those to the prefix count
    // below.
    auto known = std::find_if(options.begin(), options.end(), [](const option& o) {
        return optopt != 0 && o.name != nullptr && o.val == optopt;
    });
    if (known != options.end()) {
        return std::string("option ") + quotedName(given) +
               (known->has_arg == no_argument ? " takes no argument" : " needs an argument");
    }
    if (optopt != 0) {
        // The letter alone is shown, since within a cluster such as "-xq" optind may not have
        // moved past the argument yet.
        return "invalid option -- " + quotedName(std::string(1, static_cast<char>(optopt)));
    }
    std::string_view name(given);
    name = name.substr(2, name.find('=') - 2);
    auto matches = std::count_if(options.begin(), options.end(), [name](const option& o) {
        return o.name != nullptr && std::string_view(o.name).starts_with(name);
    });
    // A prefix fitting two or more long names is ambiguous: "--ver" would be with both "verbose"
    // and "version" in the table.
    return (matches > 1 ? "ambiguous option " : "unrecognized option ") + quotedName(given);
}

} // namespace

void setProgramName(const char* name) {
    programName = name;
}

void printError(const std::string& message) {
    writeText(stderr, std::string(programName) + ": " + message + "\n");
}

void printUsageError(const std::string& message) {
    writeText(stderr, std::string(programName) + ": " + message + "\nTry '" + programName +
                          " --help' for more information.\n");
}

std::string versionText() {
    return std::string(programName) + " (quipz) " QUIPZ_VERSION "\n";
}

// `file` is set only when statusGoOn is returned, but flags and option values met before an error
// or --help stay set. Options are handled in order, so a bad one ahead of --help ends the run with
// the usage error.
int readCommandLine(int argc, char** argv, const CommandLine& line, std::string& file) {
    // The program's own flags come first, as in its usage, then the two that
    // every command has.
    std::vector<option> options;
    std::string letters;
    for (const CommandFlag& flag : line.flags) {
        options.push_back({flag.name, no_argument, nullptr, flag.letter});
        letters += flag.letter;
    }
    for (const CommandOption& option : line.options) {
        options.push_back({option.name, required_argument, nullptr, option.letter});
        letters += option.letter;
        letters += ':';
    }
    options.push_back({"help", no_argument, nullptr, 'h'});
    options.push_back({"version", no_argument, nullptr, 'V'});
    options.push_back({nullptr, 0, nullptr, 0});
    letters += "hV";
    // Silences getopt_long's own messages; badOption words them with the argument quoted.
    opterr = 0;
    for (int got;
         (got = getopt_long(argc, argv, letters.c_str(), options.data(), nullptr)) != -1;) {
        if (got == 'h') {
            writeText(stdout, line.usage);
            return statusClean;
        }
        if (got == 'V') {
            writeText(stdout, versionText());
            return statusClean;
        }
        auto option = std::find_if(line.options.begin(), line.options.end(),
                                   [got](const CommandOption& o) { return o.letter == got; });
        if (option != line.options.end()) {
            *option->value = optarg;
            *option->given = true;
            continue;
        }
        auto flag = std::find_if(line.flags.begin(), line.flags.end(),
                                 [got](const CommandFlag& f) { return f.letter == got; });
        if (flag == line.flags.end()) {
            printUsageError(badOption(options, argv));
            return statusCannotRead;
        }
        *flag->given = true;
    }
    if (line.files != nullptr) {
        // Replaces whatever the caller's vector held, even when no name is left and the call
        // fails.
        line.files->assign(argv + optind, argv + argc);
        if (line.files->empty()) {
            printUsageError(std::string("no ") + line.filesName + " named");
            return statusCannotRead;
        }
        file = line.files->front();
        return statusGoOn;
    }
    if (argc - optind > 1) {
        printUsageError(std::string("only one FILE can be ") + line.fileVerb + ", not also " +
                        quotedName(argv[optind + 1]));
        return statusCannotRead;
    }
    file = optind < argc ? argv[optind] : line.defaultFile;
    return statusGoOn;
}

std::uint8_t changeFolder(const std::string& folder) {
    // Cleared so that a caller reading errno after a failure does not take an older error for this
    // one; the POSIX wording prefers any errno other than 0 to the code.
    errno = 0;
    return hostEnterFolder(folder.c_str());
}

bool returnToStartFolder() {
    errno = 0;
    if (std::uint8_t code = hostReturnToStartFolder(); code != 0) {
        printError(std::string("the folder the command was given in: ") +
                   systemFailureWords(code, errno));
        return false;
    }
    return true;
}

// For "quips/a.txt" the folder is "quips/" and the entry "a.txt". `file` is filled before anything
// can fail. On success the process stays in the folder, so a further relative path needs
// returnToStartFolder first. A name that is too long is refused after the folder was entered, so
// that failure leaves the current directory changed too.
bool enterFolderOf(const std::string& path, NamedFile& file, FolderFailureNames names) {
    std::size_t start = entryNameStart(path);
    std::string folder = path.substr(0, start);
    file.entry = path.substr(start);
    // "dir/" names the folder itself, which is refused as a directory is.
    if (file.entry.empty()) {
        file.entry = ".";
    }
    file.shown = path;
    file.folder = folder;
    if (std::uint8_t code = folder.empty() ? 0 : changeFolder(folder); code != 0) {
        // Saved at once, as the calls that follow may change errno.
        int error = errno;
        std::string refusal = hostRefusalWords();
        std::string why = refusal.empty() ? systemFailureWords(code, error) : refusal;
        printError(names == FolderFailureNames::folder
                       ? quotedName(folder) + ": " + why
                       : quotedName(path) + ": its folder cannot be entered: " + why);
        return false;
    }
    if (file.entry.size() > maxFileNameLength) {
        // No system call has failed here, so both forms of the error are supplied: POSIX words the
        // errno value, Windows the code.
        printError(quotedName(path) + ": " + systemFailureWords(codePathNotFound, ENAMETOOLONG));
        return false;
    }
    return true;
}

std::string entryAsFound(const std::string& entry) {
    // The run's own lookup, so that a name shown is the one a run opens.
    static std::uint8_t scratch[lineFileBufferSize];
    char found[maxFileNameLength + 1];
    hostFindName(entry.c_str(), found, sizeof found, scratch, sizeof scratch);
    return found;
}

// The folder part keeps its separator, so the two are simply joined. An entry of "." stands for a
// path such as "dir/", which is shown as it was given. The lookup is in the current directory,
// which must still be the file's folder.
std::string shownAsFound(const NamedFile& file) {
    return file.entry == "." ? file.shown : file.folder + entryAsFound(file.entry);
}

namespace {

// The entries of the current directory that match `entry` ignoring case, as
// a message lists them.
std::string caseVariantsOf(const std::string& entry) {
    static std::uint8_t scratch[lineFileBufferSize];
    std::vector<std::string> names;
    // The callback is a plain function pointer and can capture nothing, so the vector reaches it
    // through the void pointer.
    hostForEachCaseVariant(
        entry.c_str(),
        [](const char* name, void* list) {
            static_cast<std::vector<std::string>*>(list)->push_back(name);
        },
        &names, scratch, sizeof scratch);
    // A directory lists its entries in no fixed order; sorting keeps the message the same from run
    // to run.
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names) {
        list += (list.empty() ? "" : ", ") + quotedName(name);
    }
    return list;
}

} // namespace

// `error` is the errno saved by the caller, passed by value so that the lookups made here cannot
// disturb it. The more telling causes are tried first, and the system's own words are the last
// resort.
std::string failureWords(const std::string& entry, std::uint8_t code, int error) {
    // "Permission denied" alone would not tell a sysop that the file is
    // another account's, nor what to do about it.
    if (std::string refusal = hostRefusalWords(); !refusal.empty()) {
        return refusal;
    }
    static std::uint8_t scratch[lineFileBufferSize];
    char found[maxFileNameLength + 1];
    // For example "Quipz.txt" asked for where only "QUIPZ.TXT" and "quipz.txt" exist.
    if (hostFindName(entry.c_str(), found, sizeof found, scratch, sizeof scratch) ==
        HostLookup::ambiguous) {
        return "no file of this very name, and several that match it ignoring case (" +
               caseVariantsOf(entry) + "), so a run takes none of them rather than guess";
    }
    // The host refuses a directory itself, so errno does not tell it.
    if (hostIsFolder(entry.c_str(), scratch, sizeof scratch)) {
        return "Is a directory";
    }
    return systemFailureWords(code, error);
}

std::string codeFailureWords(std::uint8_t code) {
    for (const CodeWords& known : codeWords) {
        if (known.code == code) {
            return known.words;
        }
    }
    // A code the table lacks is shown as a number of three digits, 5 as "005"; the longest text is
    // 22 characters and its ending zero, well within the array.
    char words[48];
    std::snprintf(words, sizeof words, "the system's error %03u", code);
    return words;
}
