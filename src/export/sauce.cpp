/*
 * Appends a SAUCE record to a picture's bytes and works out the date that goes into one. The
 * record is written front to back with no offsets, so the order and widths of the append calls are
 * its layout. The date is a separate step, whose result the caller hands in.
 */
#include "export/sauce.h"

#include "textmode/video_buffer.h"

#include <algorithm>
#include <ctime>
#include <string_view>

namespace {

constexpr std::uint8_t ctrlZ = 0x1A;

// Our own words, the same for every file: a file's own name could bring
// bytes that a SAUCE reader sends to a terminal.
constexpr std::string_view title = "The quip of the day";
constexpr std::string_view author = "quipz-view";
constexpr std::string_view group = "quipz";
constexpr std::string_view font = "IBM VGA";

constexpr std::uint8_t dataTypeCharacter = 1;

// The end of 9999-12-31 in seconds since 1970: the last moment a date of
// four digits holds.
constexpr long long lastSecond = 253402300799LL;

void appendPadded(std::vector<std::uint8_t>& out, std::string_view text, std::size_t width,
                  std::uint8_t pad) {
    // Longer text is cut, so a field has exactly its width and the subtraction below cannot wrap.
    std::size_t length = std::min(text.size(), width);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    out.insert(out.end(), width - length, pad);
}

void appendDigits(std::vector<std::uint8_t>& out, unsigned value, unsigned digits) {
    // Highest digit first: 7 in two digits gives "07", and digits beyond the width are dropped.
    for (unsigned power = digits; power-- > 0;) {
        unsigned divisor = 1;
        for (unsigned i = 0; i < power; ++i) {
            divisor *= 10;
        }
        out.push_back(static_cast<std::uint8_t>('0' + value / divisor % 10));
    }
}

// Little-endian, as the record's numbers are.
void appendNumber(std::vector<std::uint8_t>& out, std::uint32_t value, unsigned bytes) {
    // The value 80 in two bytes becomes 50 00 in hex. More than 4 bytes would shift past the
    // value's width.
    for (unsigned i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

} // namespace

void appendSauceRecord(std::vector<std::uint8_t>& file, std::uint8_t fileType, std::size_t rows,
                       const CalendarDate& date) {
    // Taken before the Ctrl-Z goes in, since the record gives the picture's size alone.
    auto fileSize = static_cast<std::uint32_t>(file.size());
    file.push_back(ctrlZ);
    // From here the widths must add up to 128: 90 up to the date, 16 for the numbers and flags, 22
    // for the font.
    appendPadded(file, "SAUCE00", 7, ' ');
    appendPadded(file, title, 35, ' ');
    appendPadded(file, author, 20, ' ');
    appendPadded(file, group, 20, ' ');
    appendDigits(file, date.year, 4);
    appendDigits(file, date.month, 2);
    appendDigits(file, date.day, 2);
    appendNumber(file, fileSize, 4);
    file.push_back(dataTypeCharacter);
    file.push_back(fileType);
    appendNumber(file, screenColumns, 2);
    // Without the limit, 65536 rows would be stored as 0.
    appendNumber(file, static_cast<std::uint32_t>(std::min<std::size_t>(rows, 0xFFFF)), 2);
    appendNumber(file, 0, 2); // TInfo3
    appendNumber(file, 0, 2); // TInfo4
    file.push_back(0);        // comment lines
    file.push_back(0);        // TFlags
    appendPadded(file, font, 22, 0);
}

// The date is written only when the result is true.
bool sauceDate(const char* sourceDateEpoch, CalendarDate& date) {
    if (sourceDateEpoch != nullptr) {
        std::string_view digits(sourceDateEpoch);
        long long value = 0;
        // Twelve digits hold the last allowed second and cannot overflow the sum. The empty string
        // needs its own test, as all_of accepts it.
        if (digits.empty() || digits.size() > 12 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        for (char c : digits) {
            value = value * 10 + (c - '0');
        }
        if (value > lastSecond) {
            return false;
        }
        // Whole days since 1970: 86399 is still day 0, 86400 is day 1.
        date = dateOfDay(value / 86400);
        return true;
    }
    std::time_t now = std::time(nullptr);
    const std::tm* fields = std::localtime(&now);
    if (fields == nullptr) {
        return false;
    }
    // The C library counts years from 1900 and months from 0.
    date = CalendarDate{static_cast<unsigned>(fields->tm_year + 1900),
                        static_cast<unsigned>(fields->tm_mon + 1),
                        static_cast<unsigned>(fields->tm_mday)};
    return true;
}
