// The program's one error path: the test after every file operation and the
// report that ends a failed run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/// Every place in the program that tests for a failure. The report names the
/// place by its location, so an operator's report tells which test fired.
enum class Site : std::uint8_t {
    splashLineEnd,
    splashStatusLine,
    quipProbeOpen,
    quipOpen,
    quipReadSetup,
    quipReadPunch,
    bulletinCreate,
    bulletinLine,
    quipClose,
    bulletinClose,
    count
};

/// A site's location as the report shows it: "SSSS:OOOO" in hexadecimal.
struct SiteLocation {
    std::uint16_t segment;
    std::uint16_t offset;
};

/// Returns at once when no code is pending; otherwise ends the run through
/// haltWithReport with the pending code and `site`, and does not return.
void checkIo(Site site);

/// Closes the console (see setConsoleCloser), writes the error report for
/// `code` at `site` to standard output and ends the process with `code` as
/// its exit status. statusInterrupted (a Ctrl-C that stopped a file call)
/// ends it with that status and no report.
[[noreturn]] void haltWithReport(std::uint8_t code, Site site);

/// How the console asks to be closed before a report is written: the console
/// sets `closeConsole` when it is set up, and haltWithReport calls it first.
/// Until then (and with nullptr) nothing is closed. The close may itself end
/// the run, as a pending Ctrl-Break does, with no report.
void setConsoleCloser(void (*closeConsole)());

/// How the operator gets words beside the report: `note`, when set, is
/// called after the report is written, to write to standard error why the
/// file was refused. The report itself stays one line on standard output.
void setReportNote(void (*note)());

/// The report's first words for `code`, "Runtime error 162", before its
/// site: what the companions say a run would report.
inline constexpr std::size_t runtimeErrorLength = 17;
std::array<std::uint8_t, runtimeErrorLength> runtimeErrorWords(std::uint8_t code);

/// Room for every report, all of one length: "Runtime error 162 at 0004:0020.\r\n".
inline constexpr std::size_t reportLength = 33;

/// The report's bytes for `code` at `site`.
std::array<std::uint8_t, reportLength> formatReport(std::uint8_t code, Site site);
