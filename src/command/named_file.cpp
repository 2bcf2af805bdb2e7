/*
 * Splits a path into folder and entry, makes that folder the current one, and words the failures.
 * Because entering a folder moves the whole process, a later relative path resolves from there
 * until returnToStartFolder() is called. The lookups by entry name likewise count on the folder
 * having been entered first.
 */
#include "command/named_file.h"

#include "command/messages.h"
#include "command/quoting.h"
#include "host/host_file.h"
#include "runtime/report_codes.h"
#include "textfile/line_file.h"

#include <cerrno>

std::uint8_t changeFolder(const std::string& folder) {
    // Cleared so that an errno left by an earlier call is not reported as this failure's.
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

bool enterFolderOf(const std::string& path, NamedFile& file, FolderFailureNames names) {
    // "logs/a.txt" splits at 5 into "logs/" and "a.txt"; the folder keeps its separator, so
    // shownAsFound() can simply join the two.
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
        // Saved before the calls below can overwrite it.
        int error = errno;
        std::string refusal = hostRefusalWords();
        std::string why = refusal.empty() ? systemFailureWords(code, error) : refusal;
        printError(names == FolderFailureNames::folder
                       ? quotedName(folder) + ": " + why
                       : quotedName(path) + ": its folder cannot be entered: " + why);
        return false;
    }
    // The folder is already entered here, so this failure leaves the current folder changed.
    if (file.entry.size() > maxFileNameLength) {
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

std::string shownAsFound(const NamedFile& file) {
    return file.entry == "." ? file.shown : file.folder + entryAsFound(file.entry);
}
