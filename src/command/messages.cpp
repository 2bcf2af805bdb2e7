#include "command/messages.h"

#include "command/quoting.h"
#include "host/host_file.h"
#include "runtime/report_codes.h"
#include "runtime/version.h"
#include "textfile/line_file.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* programName = "quipz";

// The entries of the current directory that match `entry` ignoring case, as
// a message lists them.
std::string caseVariantsOf(const std::string& entry) {
    static std::uint8_t scratch[lineFileBufferSize];
    std::vector<std::string> names;
    hostForEachCaseVariant(
        entry.c_str(),
        [](const char* name, void* list) {
            static_cast<std::vector<std::string>*>(list)->push_back(name);
        },
        &names, scratch, sizeof scratch);
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names) {
        list += (list.empty() ? "" : ", ") + quotedName(name);
    }
    return list;
}

} // namespace

void setProgramName(const char* name) {
    programName = name;
}

void printError(const std::string& message) {
    writeText(stderr, std::string(programName) + ": " + message + "\n");
}

void printUsageError(const std::string& message) {
    writeText(stderr, std::string(programName) + ": " + message + "\nTry " +
                          helpCommand(programName) + " for more information.\n");
}

std::string versionText() {
    return std::string(programName) + " (quipz) " QUIPZ_VERSION "\n";
}

std::string failureWords(const std::string& entry, std::uint8_t code, int error) {
    // "Permission denied" alone would not tell a sysop that the file is
    // another account's, nor what to do about it.
    if (std::string refusal = hostRefusalWords(); !refusal.empty()) {
        return refusal;
    }
    static std::uint8_t scratch[lineFileBufferSize];
    char found[maxFileNameLength + 1];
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
    char words[48];
    std::snprintf(words, sizeof words, "the system's error %03u", code);
    return words;
}
