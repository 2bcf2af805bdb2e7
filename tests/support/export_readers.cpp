#include "export_readers.h"

#include "textmode/code_page_437.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int columns = 80;
constexpr std::uint8_t lightGrey = 0x07;
constexpr std::uint8_t carriageReturn = 0x0D;
constexpr std::uint8_t lineFeed = 0x0A;
constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t ctrlA = 0x01;
constexpr std::uint8_t smallSquare = 0xFE;

// PC colour numbers run blue-green-red, ANSI's (and Ctrl-A's letters and
// digits) red-green-blue.
constexpr std::uint8_t pcOfAnsi[] = {0, 4, 2, 6, 1, 5, 3, 7};

// What a caller's terminal acts on instead of drawing: NUL (dropped), bell,
// backspace, tab, form feed, Ctrl-Z (the end of the text before a SAUCE
// record), escape.
bool acts(std::uint8_t byte) {
    return byte == 0x00 || byte == 0x07 || byte == 0x08 || byte == 0x09 || byte == 0x0C ||
           byte == 0x1A || byte == escape;
}

std::string hexByte(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

/// A screen of 80 columns and any height, as the PC's moves its cursor.
struct Screen {
    ScreenReading reading{{}, lightGrey, ""};
    int row = 0;
    int column = 0;

    void put(std::uint8_t byte) {
        if (byte == carriageReturn) {
            reading.events.push_back({Seen::carriageReturn, row, column});
            column = 0;
        } else if (byte == lineFeed) {
            reading.events.push_back({Seen::lineFeed, row, column});
            ++row;
        } else {
            reading.events.push_back({Seen::cell, row, column, byte, reading.attribute});
            if (++column == columns) {
                column = 0;
                ++row;
            }
        }
    }
    void home() { row = column = 0; }
    void clear() {
        // Where the cursor was does not matter: ANSI art homes it first.
        reading.events.push_back({Seen::clear, 0, 0, 0, reading.attribute});
        home();
    }
    void pause() { reading.events.push_back({Seen::pause, row, column}); }
    ScreenReading refuse(const std::string& why, std::size_t at) {
        reading.refusal = why + " at byte " + std::to_string(at);
        return reading;
    }
};

bool startsAt(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view code) {
    return at + code.size() <= bytes.size() &&
           std::equal(
               code.begin(), code.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
               [](char c, std::uint8_t byte) { return static_cast<std::uint8_t>(c) == byte; });
}

int hexValue(std::uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        return byte - '0';
    }
    if (byte >= 'A' && byte <= 'F') {
        return byte - 'A' + 10;
    }
    return byte >= 'a' && byte <= 'f' ? byte - 'a' + 10 : -1;
}

bool isDigit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

// One SGR parameter on `attribute`, of those ANSI.SYS knows and the art
// needs (no reverse, no concealed); false for any other.
bool selectGraphicRendition(std::uint8_t& attribute, unsigned parameter) {
    if (parameter == 0) {
        attribute = lightGrey;
    } else if (parameter == 1) {
        attribute |= 0x08;
    } else if (parameter == 5) {
        attribute |= 0x80;
    } else if (parameter >= 30 && parameter <= 37) {
        attribute = static_cast<std::uint8_t>((attribute & 0xF8) | pcOfAnsi[parameter - 30]);
    } else if (parameter >= 40 && parameter <= 47) {
        attribute = static_cast<std::uint8_t>((attribute & 0x8F) | pcOfAnsi[parameter - 40] << 4);
    } else {
        return false;
    }
    return true;
}

// The code page 437 byte whose glyph's UTF-8 form starts `bytes` at `at`,
// and its length; 0 and 0 where none does. NUL's glyph is the blank's, and
// reads back as the blank.
std::pair<std::uint8_t, std::size_t> glyphAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    for (unsigned byte = 1; byte < 256; ++byte) {
        std::uint8_t glyph[maxGlyphBytes];
        std::uint8_t* end = putGlyph(glyph, static_cast<std::uint8_t>(byte));
        std::string_view form(reinterpret_cast<const char*>(glyph),
                              static_cast<std::size_t>(end - glyph));
        if (startsAt(bytes, at, form)) {
            return {static_cast<std::uint8_t>(byte), form.size()};
        }
    }
    return {0, 0};
}

// ANSI art as ANSI.SYS reads it, of code page 437 bytes or of UTF-8 glyphs:
// ESC[H, ESC[2J right after it, and SGR 0, 1, 5, 30-37 and 40-47, nothing
// else; no byte of the text that a terminal acts on.
ScreenReading readAnsi(std::span<const std::uint8_t> bytes, bool utf8) {
    Screen screen;
    bool homed = false;
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint8_t byte = bytes[at];
        if (byte == escape) {
            std::size_t end = at + 1;
            if (end >= bytes.size() || bytes[end] != '[') {
                return screen.refuse("an escape that starts no sequence", at);
            }
            std::string parameters;
            std::vector<unsigned> numbers(1, 0);
            for (++end; end < bytes.size() && (isDigit(bytes[end]) || bytes[end] == ';'); ++end) {
                parameters.push_back(static_cast<char>(bytes[end]));
                if (bytes[end] == ';') {
                    numbers.push_back(0);
                } else if (numbers.back() < 1000) {
                    numbers.back() = numbers.back() * 10 + (bytes[end] - '0');
                }
            }
            if (end >= bytes.size()) {
                return screen.refuse("a sequence cut short", at);
            }
            if (bytes[end] == 'H') {
                if (!parameters.empty()) {
                    return screen.refuse("a cursor position other than home", at);
                }
                screen.home();
                homed = true;
            } else if (bytes[end] == 'J') {
                if (parameters != "2" || !homed) {
                    return screen.refuse("an erase other than ESC[2J right after ESC[H", at);
                }
                screen.clear();
                homed = false;
            } else if (bytes[end] == 'm') {
                for (unsigned n : numbers) {
                    if (!selectGraphicRendition(screen.reading.attribute, n)) {
                        return screen.refuse(
                            "SGR " + std::to_string(n) + ", outside ANSI.SYS's subset", at);
                    }
                }
                homed = false;
            } else {
                return screen.refuse("a sequence outside ANSI.SYS's subset", at);
            }
            at = end + 1;
            continue;
        }
        homed = false;
        if (byte == carriageReturn || byte == lineFeed) {
            screen.put(byte);
            ++at;
        } else if (!utf8) {
            if (acts(byte)) {
                return screen.refuse("byte " + hexByte(byte) + ", which a terminal acts on", at);
            }
            screen.put(byte);
            ++at;
        } else {
            auto [glyph, length] = glyphAt(bytes, at);
            if (length == 0) {
                return screen.refuse("no glyph of code page 437 in UTF-8", at);
            }
            screen.put(glyph);
            at += length;
        }
    }
    return screen.reading;
}

// A format's code at `at` of `bytes`, acted on in `screen`: the bytes it
// takes, 0 where none starts there.
using CodeAt = std::size_t (*)(std::span<const std::uint8_t> bytes, std::size_t at, Screen& screen);

// Reads `bytes` by `codeAt`; every other byte is text. A `start` of the
// codes in the text must have a colour code right behind it, so that no
// board reads a code into it, or, where `startIsText` is false, is refused.
ScreenReading readCodes(std::span<const std::uint8_t> bytes, CodeAt codeAt, std::uint8_t start,
                        bool startIsText) {
    Screen screen;
    for (std::size_t at = 0; at < bytes.size();) {
        if (std::size_t length = codeAt(bytes, at, screen); length != 0) {
            at += length;
            continue;
        }
        std::uint8_t byte = bytes[at];
        if (byte == start) {
            // A colour code draws nothing; a clear or a pause does.
            Screen behind;
            if (!startIsText || codeAt(bytes, at + 1, behind) == 0 ||
                !behind.reading.events.empty()) {
                return screen.refuse(hexByte(byte) + " of the text, which may start a code", at);
            }
        }
        if (acts(byte)) {
            return screen.refuse("byte " + hexByte(byte) + ", which a terminal acts on", at);
        }
        screen.put(byte);
        ++at;
    }
    return screen.reading;
}

// A format's `clear` or `pause` code at `at`, acted on in `screen`.
std::size_t clearOrPauseAt(std::span<const std::uint8_t> bytes, std::size_t at, Screen& screen,
                           std::string_view clear, std::string_view pause) {
    if (startsAt(bytes, at, clear)) {
        screen.clear();
        return clear.size();
    }
    if (startsAt(bytes, at, pause)) {
        screen.pause();
        return pause.size();
    }
    return 0;
}

// @X and two upper-case hexadecimal digits (background, foreground), @CLS@,
// @PAUSE@.
std::size_t pcboardCodeAt(std::span<const std::uint8_t> bytes, std::size_t at, Screen& screen) {
    auto upperHex = [](std::uint8_t byte) { return hexValue(byte) >= 0 && byte < 'a'; };
    if (startsAt(bytes, at, "@X") && at + 4 <= bytes.size() && upperHex(bytes[at + 2]) &&
        upperHex(bytes[at + 3])) {
        screen.reading.attribute =
            static_cast<std::uint8_t>(hexValue(bytes[at + 2]) << 4 | hexValue(bytes[at + 3]));
        return 4;
    }
    return clearOrPauseAt(bytes, at, screen, "@CLS@", "@PAUSE@");
}

// |00-|15 the foreground, |16-|23 the background, |24-|31 the background
// with blink, |CL, |PA.
std::size_t pipeCodeAt(std::span<const std::uint8_t> bytes, std::size_t at, Screen& screen) {
    if (at + 3 > bytes.size() || bytes[at] != '|') {
        return 0;
    }
    if (isDigit(bytes[at + 1]) && isDigit(bytes[at + 2])) {
        int n = (bytes[at + 1] - '0') * 10 + (bytes[at + 2] - '0');
        std::uint8_t& attribute = screen.reading.attribute;
        if (n < 16) {
            attribute = static_cast<std::uint8_t>((attribute & 0xF0) | n);
            return 3;
        }
        if (n <= 31) {
            attribute = static_cast<std::uint8_t>((attribute & 0x0F) | ((n - 16) % 8) << 4 |
                                                  (n >= 24 ? 0x80 : 0));
            return 3;
        }
    }
    return clearOrPauseAt(bytes, at, screen, "|CL", "|PA");
}

// Ctrl-A and N (normal: light grey on black), K R G Y B M C W (the
// foreground), H (bright), 0-7 (the background), I (blink), L (clear), P
// (pause).
std::size_t ctrlACodeAt(std::span<const std::uint8_t> bytes, std::size_t at, Screen& screen) {
    constexpr std::string_view letters = "KRGYBMCW";
    if (at + 2 > bytes.size() || bytes[at] != ctrlA) {
        return 0;
    }
    char code = static_cast<char>(bytes[at + 1]);
    std::size_t colour = letters.find(code);
    std::uint8_t& attribute = screen.reading.attribute;
    if (code == 'N') {
        attribute = lightGrey;
    } else if (colour != std::string_view::npos) {
        attribute = static_cast<std::uint8_t>((attribute & 0xF8) | pcOfAnsi[colour]);
    } else if (code == 'H') {
        attribute |= 0x08;
    } else if (code >= '0' && code <= '7') {
        attribute = static_cast<std::uint8_t>((attribute & 0x8F) | pcOfAnsi[code - '0'] << 4);
    } else if (code == 'I') {
        attribute |= 0x80;
    } else if (code == 'L') {
        screen.clear();
    } else if (code == 'P') {
        screen.pause();
    } else {
        return 0;
    }
    return 2;
}

std::string describe(const ScreenEvent& event) {
    std::string place =
        " at row " + std::to_string(event.row) + " column " + std::to_string(event.column);
    switch (event.seen) {
    case Seen::cell:
        return "cell " + hexByte(event.glyph) + " in " + hexByte(event.attribute) + place;
    case Seen::carriageReturn:
        return "carriage return" + place;
    case Seen::lineFeed:
        return "line feed" + place;
    case Seen::clear:
        return "clear in " + hexByte(event.attribute);
    case Seen::pause:
        return "pause" + place;
    }
    return "?";
}

} // namespace

ScreenReading readDisplayFile(std::span<const std::uint8_t> bytes) {
    Screen screen;
    for (std::size_t at = 0; at < bytes.size();) {
        if (startsAt(bytes, at, "@CLS@")) {
            screen.clear();
            at += 5;
        } else if (startsAt(bytes, at, "@PAUSE@")) {
            screen.pause();
            at += 7;
        } else if (at + 4 <= bytes.size() && bytes[at] == '@' && bytes[at + 3] == '@' &&
                   hexValue(bytes[at + 1]) >= 0 && hexValue(bytes[at + 2]) >= 0) {
            screen.reading.attribute =
                static_cast<std::uint8_t>(hexValue(bytes[at + 1]) << 4 | hexValue(bytes[at + 2]));
            at += 4;
        } else {
            screen.put(bytes[at]);
            ++at;
        }
    }
    return screen.reading;
}

ScreenReading readAnsiArt(std::span<const std::uint8_t> bytes) {
    return readAnsi(bytes, false);
}

ScreenReading readUtf8(std::span<const std::uint8_t> bytes) {
    return readAnsi(bytes, true);
}

ScreenReading readPcboard(std::span<const std::uint8_t> bytes) {
    return readCodes(bytes, pcboardCodeAt, '@', true);
}

ScreenReading readPipe(std::span<const std::uint8_t> bytes) {
    return readCodes(bytes, pipeCodeAt, '|', true);
}

// No Ctrl-A code shows a Ctrl-A: none is text.
ScreenReading readCtrlA(std::span<const std::uint8_t> bytes) {
    return readCodes(bytes, ctrlACodeAt, ctrlA, false);
}

std::vector<ScreenEvent> expectedEvents(const ScreenReading& display, const ExportReader& format) {
    std::vector<ScreenEvent> events;
    for (ScreenEvent event : display.events) {
        if (event.seen == Seen::pause && !format.pauses) {
            continue;
        }
        if (event.seen == Seen::cell) {
            std::uint8_t& glyph = event.glyph;
            if (glyph == 0x00) {
                glyph = ' ';
            } else if (!format.exactGlyphs &&
                       (acts(glyph) || (format.ownStandIn != 0 && glyph == format.ownStandIn))) {
                glyph = smallSquare;
            }
        }
        events.push_back(event);
    }
    return events;
}

int rowsDrawn(const std::vector<ScreenEvent>& events) {
    int most = 0;
    int rows = 0;
    for (const ScreenEvent& event : events) {
        if (event.seen == Seen::clear) {
            rows = 0;
        } else if (event.seen == Seen::cell) {
            rows = std::max(rows, event.row + 1);
            most = std::max(most, rows);
        }
    }
    return most;
}

std::string firstDifference(const std::vector<ScreenEvent>& got,
                            const std::vector<ScreenEvent>& want) {
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
        if (!(got[i] == want[i])) {
            return "event " + std::to_string(i) + ": " + describe(got[i]) +
                   " where the display file gives " + describe(want[i]);
        }
    }
    if (got.size() != want.size()) {
        return std::to_string(got.size()) + " events where the display file gives " +
               std::to_string(want.size());
    }
    return "";
}
