#include "runtime/check_io.h"

#include "runtime/byte_string.h"
#include "runtime/io_status.h"
#include "runtime/process.h"
#include "runtime/report_codes.h"

#include <algorithm>

namespace {

void (*consoleCloser)() = nullptr;
void (*reportNote)() = nullptr;

// Segments group the sites by module; the offsets only need to be distinct.
constexpr auto locations = std::to_array<SiteLocation>({
    {0x0001, 0x0010}, // splashLineEnd
    {0x0001, 0x0020}, // splashStatusLine
    {0x0002, 0x0010}, // quipProbeOpen
    {0x0002, 0x0020}, // quipOpen
    {0x0002, 0x0030}, // quipReadSetup
    {0x0002, 0x0040}, // quipReadPunch
    {0x0003, 0x0010}, // bulletinCreate
    {0x0003, 0x0020}, // bulletinLine
    {0x0004, 0x0010}, // quipClose
    {0x0004, 0x0020}, // bulletinClose
});
static_assert(locations.size() == static_cast<std::size_t>(Site::count), "one location per site");

constexpr bool allDistinct() {
    for (std::size_t i = 0; i < locations.size(); ++i) {
        for (std::size_t j = i + 1; j < locations.size(); ++j) {
            if (locations[i].segment == locations[j].segment &&
                locations[i].offset == locations[j].offset) {
                return false;
            }
        }
    }
    return true;
}
static_assert(allDistinct(), "each site must show its own location");

constexpr auto hexDigits = cp437("0123456789ABCDEF");
static_assert(hexDigits.size() == 16);

std::uint8_t* putHex4(std::uint8_t* at, std::uint16_t value) {
    for (unsigned shift = 16; shift != 0;) {
        shift -= 4;
        *at++ = hexDigits[(static_cast<unsigned>(value) >> shift) & 0xFu];
    }
    return at;
}

} // namespace

std::array<std::uint8_t, runtimeErrorLength> runtimeErrorWords(std::uint8_t code) {
    std::array<std::uint8_t, runtimeErrorLength> words{};
    std::uint8_t* at = putText(words.data(), "Runtime error ");
    *at++ = static_cast<std::uint8_t>('0' + code / 100);
    *at++ = static_cast<std::uint8_t>('0' + code / 10 % 10);
    *at = static_cast<std::uint8_t>('0' + code % 10);
    return words;
}

std::array<std::uint8_t, reportLength> formatReport(std::uint8_t code, Site site) {
    std::array<std::uint8_t, reportLength> report{};
    const SiteLocation& where = locations[static_cast<std::size_t>(site)];
    std::array<std::uint8_t, runtimeErrorLength> words = runtimeErrorWords(code);
    std::uint8_t* at = std::copy(words.begin(), words.end(), report.data());
    at = putText(at, " at ");
    at = putHex4(at, where.segment);
    *at++ = ':';
    at = putHex4(at, where.offset);
    putText(at, ".\r\n");
    return report;
}

void checkIo(Site site) {
    std::uint8_t code = pendingIoCode();
    if (code != 0) {
        haltWithReport(code, site);
    }
}

void setConsoleCloser(void (*closeConsole)()) {
    consoleCloser = closeConsole;
}

void setReportNote(void (*note)()) {
    reportNote = note;
}

void haltWithReport(std::uint8_t code, Site site) {
    // Closing the console acts on a pending Ctrl-Break, which ends the run
    // with 255 and no report; so it comes first.
    if (consoleCloser != nullptr) {
        consoleCloser();
    }
    // A Ctrl-C that stopped a file call ends the run as a Ctrl-Break does:
    // with no report. The console's close has acted on it when there is one.
    if (code == statusInterrupted) {
        endProcess(statusInterrupted);
    }
    std::array<std::uint8_t, reportLength> report = formatReport(code, site);
    writeStandardOutput(report.data(), report.size());
    if (reportNote != nullptr) {
        reportNote();
    }
    endProcess(code);
}
