// A file named on a companion's command line, found the way a run finds its
// files: its folder entered, its entry named in the current directory, case
// variants included. How a system splits a path is in command_<platform>.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// A file named on the command line, made ready to open by its entry name
/// in the current directory, as a run opens its files: case variants
/// included.
struct NamedFile {
    /// The path as given.
    std::string shown;
    /// The folder part of it, as given, "" for the current directory.
    std::string folder;
    /// The entry's name, to bind or open in the current directory.
    std::string entry;
};

/// What a message names when the folder of a file cannot be entered: the
/// folder, where the file is the command's one file, or the file, where it
/// is one of several a command reads and the folder alone would not tell
/// which of them was lost.
enum class FolderFailureNames : std::uint8_t { folder, file };

/// Enters the folder of `path` and gives the entry to open there.
/// Gives false after printing why, when the folder cannot be entered (named
/// as `names` says) or the entry's name is too long.
bool enterFolderOf(const std::string& path, NamedFile& file,
                   FolderFailureNames names = FolderFailureNames::folder);

/// Where the entry's name starts in `path`: after its last folder
/// separator ('/'; on Windows also '\\' and a drive's ':'), 0 when it has none.
std::size_t entryNameStart(const std::string& path);

/// Makes `folder` the host's current folder, walked as a run walks its
/// names (hostEnterFolder): 0, or the failure's code with errno set.
std::uint8_t changeFolder(const std::string& folder);

/// Makes the folder the command was given in, which the names of its
/// command line start from, the host's current folder again. Gives false
/// after printing why.
bool returnToStartFolder();

/// The entry's name as the folder holds it, which differs from `entry` when
/// only a case variant is there.
std::string entryAsFound(const std::string& entry);

/// `file` as messages show it, with the entry's name as found.
std::string shownAsFound(const NamedFile& file);
