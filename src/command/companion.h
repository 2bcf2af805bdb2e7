// What the companion programs share as commands: reading their command
// lines, finding the file they are given the way a run finds its files,
// naming failures plainly. What the system the build is for does its own
// way (its folders, its signals or console events) is in
// companion_<platform>.cpp, behind the calls below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

/// The program's name in its messages ("quipz-check", "quipz-view", "quipz-import").
void setProgramName(const char* name);

/// Writes "PROGRAM: message" and a line end to standard error.
void printError(const std::string& message);

/// Writes `text` (UTF-8) to `stream`: on a Windows console through the
/// console's wide characters, so that it shows right whatever the console's
/// code page; elsewhere, to a file or a pipe, as the UTF-8 bytes it is.
void writeText(std::FILE* stream, const std::string& text);

/// The companion `program` ("quipz-import") as a command a message suggests
/// names it, so that it runs pasted where the message was read: its own
/// name where the system finds commands on PATH as installed; on Windows,
/// where a kit is unpacked into a folder of its own, the full path of the
/// program beside the running one, quoted.
std::string programWord(const char* program);

/// Whether the tools a POSIX system has (sed, unix2dos, iconv) may be
/// suggested; elsewhere a message suggests the companions' own commands.
bool posixToolsAtHand();

/// Writes the usage error `message` and a pointer to --help to standard
/// error.
void printUsageError(const std::string& message);

/// Exit statuses shared by the companion programs.
inline constexpr int statusClean = 0;
inline constexpr int statusWarnings = 1;
inline constexpr int statusCannotRead = 2;

/// The "--version" text: program name, package and version.
std::string versionText();

/// One of a program's own options: a flag without an argument.
struct CommandFlag {
    const char* name; ///< the long name, without "--"
    char letter;      ///< the short one
    bool* given;      ///< made true when the option is given
};

/// One of a program's own options that takes an argument.
struct CommandOption {
    const char* name;   ///< the long name, without "--"
    char letter;        ///< the short one
    std::string* value; ///< set to the argument when the option is given; the last one counts
    bool* given;        ///< made true when the option is given
};

/// What a program's command line may hold besides --help and --version.
struct CommandLine {
    std::span<const CommandFlag> flags;
    const char* usage;       ///< the --help text
    const char* fileVerb;    ///< what is done to FILE ("checked"), for the error at a second one
    const char* defaultFile; ///< FILE when none is named
    std::span<const CommandOption> options = {};
    /// Where a program that takes several FILEs, at least one, gets them all;
    /// `file` is then the first.
    std::vector<std::string>* files = nullptr;
    /// What its usage calls them ("SOURCE"), for the error when none is named.
    const char* filesName = "FILE";
};

/// Gives what `argc`/`argv` asks for: the flags given set, and `file` the
/// one FILE named or the default, with statusGoOn. Gives the status to end
/// with instead after printing the usage (-h, --help) or version (-V,
/// --version) to standard output, or a usage error to standard error.
inline constexpr int statusGoOn = -1;
int readCommandLine(int argc, char** argv, const CommandLine& line, std::string& file);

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

/// The system's words for a failure that gave the report's `code`, `error`
/// the errno value it left (0 for none): on POSIX systems the message of
/// `error`, or of the errno value that names the code; on Windows, whose
/// failures come as its own numbers and leave no errno value worth its
/// words, the code's words from the report's table ("path not found").
std::string systemFailureWords(std::uint8_t code, int error);

/// The words of `code` in the report's table, or "the system's error NNN"
/// for a number it does not name.
std::string codeFailureWords(std::uint8_t code);

/// Makes the folder the command was given in, which the names of its
/// command line start from, the host's current folder again. Gives false
/// after printing why.
bool returnToStartFolder();

/// The entry's name as the folder holds it, which differs from `entry` when
/// only a case variant is there.
std::string entryAsFound(const std::string& entry);

/// `file` as messages show it, with the entry's name as found.
std::string shownAsFound(const NamedFile& file);

/// The plain words for a failure of the host's file services on `entry`
/// that gave the report's `code`, called before any other of them: where
/// the host refused an entry it does not trust, or gave up a wait on a FIFO,
/// its own words (hostRefusalWords: the entry, its owner, what to do); why
/// an ambiguous folder has no such file, "Is a directory" for a directory,
/// else the system's words for `code` and `error`, the errno value it left
/// (systemFailureWords).
std::string failureWords(const std::string& entry, std::uint8_t code, int error);

/// Sees that the new content of a file being replaced (replaceWholeFile)
/// goes with the process however it is ended, the old file kept: by a
/// signal that ends a command (SIGINT, SIGTERM, SIGHUP, SIGQUIT; one ignored
/// at the start stays ignored, as under nohup), or on Windows by a console
/// event (Ctrl-C, Ctrl-Break, the window closed). A limit on a file's size
/// fails the write, which says so, rather than ending the process.
void discardUnfinishedAtEnd();
