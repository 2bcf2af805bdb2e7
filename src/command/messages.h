// How a companion words what it says on standard error: its name before
// every message, and the plain words of a failure of the host's services.
// The system's own words come from the platform's command_<platform>.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

/// The command a usage error points to for the help of `program`: on POSIX
/// systems 'quipz-check --help', quoted as the words of a sentence; on
/// Windows the program as programWord() names it, then --help, which cmd
/// runs as it stands (single quotes would be part of the command there).
std::string helpCommand(const char* program);

/// Whether the tools a POSIX system has (sed, unix2dos, iconv) may be
/// suggested; elsewhere a message suggests the companions' own commands.
bool posixToolsAtHand();

/// Writes the usage error `message` and a pointer to --help to standard
/// error.
void printUsageError(const std::string& message);

/// The "--version" text: program name, package and version.
std::string versionText();

/// The system's words for a failure that gave the report's `code`, `error`
/// the errno value it left (0 for none): on POSIX systems the message of
/// `error`, or of the errno value that names the code; on Windows, whose
/// failures come as its own numbers and leave no errno value worth its
/// words, the code's words from the report's table ("path not found").
std::string systemFailureWords(std::uint8_t code, int error);

/// The words of `code` in the report's table, or "the system's error NNN"
/// for a number it does not name.
std::string codeFailureWords(std::uint8_t code);

/// The plain words for a failure of the host's file services on `entry`
/// that gave the report's `code`, called before any other of them: where
/// the host refused an entry it does not trust, or gave up a wait on a FIFO,
/// its own words (hostRefusalWords: the entry, its owner, what to do); why
/// an ambiguous folder has no such file, "Is a directory" for a directory,
/// else the system's words for `code` and `error`, the errno value it left
/// (systemFailureWords).
std::string failureWords(const std::string& entry, std::uint8_t code, int error);
