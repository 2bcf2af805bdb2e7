// Gives arbitrary bytes to the companions as a display file and as a quip
// file. The display codes must cover the input exactly, token by token;
// every format of the export, read back by a reader of the format written
// here, must give the display file's cells, clears and pauses, so that no
// byte of the text ever becomes a code; the web page must hold no markup
// but its own, and no more than the screen's cells; the check must read any file
// without a failure, give its findings in the order of their lines, and
// word them with no byte that a terminal acts on. Any other fault is caught
// by the sanitizers.
#include "command/quoting.h"
#include "displaycode/display_codes.h"
#include "export/display_export.h"
#include "fake_console_host.h"
#include "quipcheck/quip_check.h"
#include "textmode/code_page_437.h"
#include "unicode/utf8.h"

#include <algorithm>
#include <array>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "companions_fuzz: %s\n", what);
        std::abort();
    }
}

// No C0 control, DEL or C1 control (as a byte, or as UTF-8), nor a byte of
// no UTF-8 character.
void checkShowable(const std::string& message) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data());
    for (std::size_t at = 0; at < message.size(); ++at) {
        check(bytes[at] >= 0x20 && bytes[at] != 0x7F, "a control byte in a message");
        if (bytes[at] >= 0x80) {
            std::size_t length = utf8SequenceLength(bytes + at, message.size() - at);
            check(length != 0, "a byte of no UTF-8 character in a message");
            check(!(bytes[at] == 0xC2 && bytes[at + 1] < 0xA0), "a C1 control in a message");
            at += length - 1;
        }
    }
}

void scanDisplayCodes(std::span<const std::uint8_t> bytes) {
    for (std::span<const std::uint8_t> rest = bytes; !rest.empty();) {
        DisplayToken token = nextDisplayToken(rest);
        check(token.length >= 1 && token.length <= rest.size(), "a token outside the input");
        check(!startsMalformedColourCode(rest) || token.piece == DisplayPiece::text,
              "a malformed colour code taken as a code");
        rest = rest.subspan(token.length);
    }
}

// What a caller sees, in order: each cell drawn (glyph and attribute), the
// line ends, each clear (with the attribute it fills the screen with) and
// each pause.
enum class Seen : std::uint8_t { cell, carriageReturn, lineFeed, clear, pause };
using Event = std::tuple<Seen, std::uint8_t, std::uint8_t>;
using Events = std::vector<Event>;

constexpr std::uint8_t lightGrey = 0x07;
constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t ctrlA = 0x01;

// The bytes that a terminal acts on; a code page 437 format never sends one
// as text.
bool acts(std::uint8_t byte) {
    return byte == 0x00 || byte == 0x07 || byte == 0x08 || byte == 0x09 || byte == 0x0C ||
           byte == 0x1A || byte == escape;
}

struct Reader {
    std::uint8_t attribute = lightGrey;
    Events events;
    void text(std::uint8_t byte) {
        if (byte == '\r') {
            events.emplace_back(Seen::carriageReturn, 0, 0);
        } else if (byte == '\n') {
            events.emplace_back(Seen::lineFeed, 0, 0);
        } else {
            events.emplace_back(Seen::cell, byte, attribute);
        }
    }
    void clear() { events.emplace_back(Seen::clear, 0, attribute); }
    void pause() { events.emplace_back(Seen::pause, 0, 0); }
};

int hexValue(std::uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        return byte - '0';
    }
    if (byte >= 'A' && byte <= 'F') {
        return byte - 'A' + 10;
    }
    return byte >= 'a' && byte <= 'f' ? byte - 'a' + 10 : -1;
}

// The display file as the view reads it, with the glyph that `format`
// draws for each byte of the text.
Events displayEvents(std::span<const std::uint8_t> bytes, bool glyphsExact, bool ctrlAFormat,
                     bool pauses) {
    Reader reader;
    for (std::size_t at = 0; at < bytes.size();) {
        auto rest = bytes.subspan(at);
        auto startsWith = [&](const char* code) {
            std::size_t n = std::strlen(code);
            return rest.size() >= n && std::equal(code, code + n, rest.begin());
        };
        if (startsWith("@CLS@")) {
            reader.clear();
            at += 5;
        } else if (startsWith("@PAUSE@")) {
            if (pauses) {
                reader.pause();
            }
            at += 7;
        } else if (rest.size() >= 4 && rest[0] == '@' && rest[3] == '@' && hexValue(rest[1]) >= 0 &&
                   hexValue(rest[2]) >= 0) {
            reader.attribute =
                static_cast<std::uint8_t>(hexValue(rest[1]) << 4 | hexValue(rest[2]));
            at += 4;
        } else {
            std::uint8_t byte = rest[0];
            if (byte == 0x00) {
                byte = ' ';
            } else if (!glyphsExact && (acts(byte) || (ctrlAFormat && byte == ctrlA))) {
                byte = 0xFE;
            }
            reader.text(byte);
            ++at;
        }
    }
    return reader.events;
}

constexpr auto pcOfAnsi = std::to_array<std::uint8_t>({0, 4, 2, 6, 1, 5, 3, 7});

// ANSI art as ANSI.SYS reads it, of code page 437 bytes or of UTF-8 glyphs:
// only ESC[H, ESC[2J after it, and SGR 0, 1, 5, 30-37 and 40-47.
Events readAnsi(std::span<const std::uint8_t> bytes, bool utf8) {
    Reader reader;
    bool homed = false;
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint8_t byte = bytes[at];
        if (byte == escape) {
            check(at + 1 < bytes.size() && bytes[at + 1] == '[',
                  "an escape that starts no sequence");
            std::size_t end = at + 2;
            std::vector<unsigned> numbers(1, 0);
            while (end < bytes.size() &&
                   ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
                if (bytes[end] == ';') {
                    numbers.push_back(0);
                } else {
                    numbers.back() = numbers.back() * 10 + (bytes[end] - '0');
                }
                ++end;
            }
            check(end < bytes.size(), "a sequence cut short");
            std::string parameters(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 2,
                                   bytes.begin() + static_cast<std::ptrdiff_t>(end));
            if (bytes[end] == 'H') {
                check(parameters.empty(), "a cursor position other than home");
                homed = true;
            } else if (bytes[end] == 'J') {
                check(parameters == "2" && homed, "an erase other than ESC[H ESC[2J");
                reader.clear();
                homed = false;
            } else {
                check(bytes[end] == 'm', "a sequence outside ANSI.SYS's subset");
                for (unsigned n : numbers) {
                    if (n == 0) {
                        reader.attribute = lightGrey;
                    } else if (n == 1) {
                        reader.attribute |= 0x08;
                    } else if (n == 5) {
                        reader.attribute |= 0x80;
                    } else if (n >= 30 && n <= 37) {
                        reader.attribute =
                            static_cast<std::uint8_t>((reader.attribute & 0xF8) | pcOfAnsi[n - 30]);
                    } else {
                        check(n >= 40 && n <= 47, "an SGR outside ANSI.SYS's subset");
                        reader.attribute = static_cast<std::uint8_t>((reader.attribute & 0x8F) |
                                                                     pcOfAnsi[n - 40] << 4);
                    }
                }
                homed = false;
            }
            at = end + 1;
            continue;
        }
        homed = false;
        if (!utf8 || byte == '\r' || byte == '\n') {
            check(byte == '\r' || byte == '\n' || !acts(byte), "a byte of the text that acts");
            reader.text(byte);
            ++at;
            continue;
        }
        std::size_t length = utf8SequenceLength(bytes.data() + at, bytes.size() - at);
        check(byte >= 0x20 && byte != 0x7F && (byte < 0x80 || length != 0), "no glyph in UTF-8");
        length = byte < 0x80 ? 1 : length;
        // The glyph back to its byte, the blank for NUL's.
        std::uint8_t glyph[maxGlyphBytes];
        int found = -1;
        for (unsigned b = 1; b < 256 && found < 0; ++b) {
            std::uint8_t* end = putGlyph(glyph, static_cast<std::uint8_t>(b));
            if (static_cast<std::size_t>(end - glyph) == length &&
                std::equal(glyph, end, bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
                found = static_cast<int>(b);
            }
        }
        check(found > 0, "a character that is no glyph of the code page");
        reader.text(static_cast<std::uint8_t>(found));
        at += length;
    }
    check(reader.attribute == lightGrey, "the colours not reset at the end");
    return reader.events;
}

// A format's code at `at` of `bytes`, acted on in `reader`: the bytes it
// takes, 0 where none starts there.
using CodeAt = std::size_t (*)(std::span<const std::uint8_t> bytes, std::size_t at, Reader& reader);

// Reads `bytes` by `codeAt`; every other byte is text. A `start` of the
// codes in the text must have a colour code right behind it, so that no
// board reads a code into it, or, where `startIsText` is false, is refused.
Events readCodes(std::span<const std::uint8_t> bytes, CodeAt codeAt, std::uint8_t start,
                 bool startIsText) {
    Reader reader;
    for (std::size_t at = 0; at < bytes.size();) {
        if (std::size_t length = codeAt(bytes, at, reader); length != 0) {
            at += length;
            continue;
        }
        if (bytes[at] == start) {
            Reader behind;
            check(startIsText && codeAt(bytes, at + 1, behind) != 0 && behind.events.empty(),
                  "a byte of the text that may start a code");
        }
        check(!acts(bytes[at]), "a byte of the text that acts");
        reader.text(bytes[at++]);
    }
    check(reader.attribute == lightGrey, "the colours not reset at the end");
    return reader.events;
}

bool startsAt(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view code) {
    return at + code.size() <= bytes.size() &&
           std::equal(code.begin(), code.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// A format's `clear` or `pause` code at `at`, acted on in `reader`.
std::size_t clearOrPauseAt(std::span<const std::uint8_t> bytes, std::size_t at, Reader& reader,
                           std::string_view clear, std::string_view pause) {
    if (startsAt(bytes, at, clear)) {
        reader.clear();
        return clear.size();
    }
    if (startsAt(bytes, at, pause)) {
        reader.pause();
        return pause.size();
    }
    return 0;
}

// @X and two upper-case digits, @CLS@, @PAUSE@.
std::size_t pcboardCodeAt(std::span<const std::uint8_t> bytes, std::size_t at, Reader& reader) {
    auto upperHex = [](std::uint8_t byte) { return hexValue(byte) >= 0 && byte < 'a'; };
    if (startsAt(bytes, at, "@X") && at + 4 <= bytes.size() && upperHex(bytes[at + 2]) &&
        upperHex(bytes[at + 3])) {
        reader.attribute =
            static_cast<std::uint8_t>(hexValue(bytes[at + 2]) << 4 | hexValue(bytes[at + 3]));
        return 4;
    }
    return clearOrPauseAt(bytes, at, reader, "@CLS@", "@PAUSE@");
}

// |00-|15 the foreground, |16-|23 the background, |24-|31 the background
// with blink, |CL, |PA.
std::size_t pipeCodeAt(std::span<const std::uint8_t> bytes, std::size_t at, Reader& reader) {
    auto digit = [&](std::size_t i) { return bytes[i] >= '0' && bytes[i] <= '9'; };
    if (at + 3 > bytes.size() || bytes[at] != '|') {
        return 0;
    }
    if (digit(at + 1) && digit(at + 2) &&
        (bytes[at + 1] - '0') * 10 + (bytes[at + 2] - '0') <= 31) {
        int n = (bytes[at + 1] - '0') * 10 + (bytes[at + 2] - '0');
        reader.attribute = static_cast<std::uint8_t>(
            n < 16 ? (reader.attribute & 0xF0) | n
                   : (reader.attribute & 0x0F) | ((n - 16) % 8) << 4 | (n >= 24 ? 0x80 : 0));
        return 3;
    }
    return clearOrPauseAt(bytes, at, reader, "|CL", "|PA");
}

// Ctrl-A and N, K R G Y B M C W, H, 0-7, I, L or P.
std::size_t ctrlACodeAt(std::span<const std::uint8_t> bytes, std::size_t at, Reader& reader) {
    constexpr std::string_view letters = "KRGYBMCW";
    if (at + 2 > bytes.size() || bytes[at] != ctrlA) {
        return 0;
    }
    char code = static_cast<char>(bytes[at + 1]);
    std::size_t colour = letters.find(code);
    if (code == 'N') {
        reader.attribute = lightGrey;
    } else if (colour != std::string_view::npos) {
        reader.attribute = static_cast<std::uint8_t>((reader.attribute & 0xF8) | pcOfAnsi[colour]);
    } else if (code == 'H') {
        reader.attribute |= 0x08;
    } else if (code >= '0' && code <= '7') {
        reader.attribute = static_cast<std::uint8_t>(
            (reader.attribute & 0x8F) | pcOfAnsi[static_cast<std::size_t>(code - '0')] << 4);
    } else if (code == 'I') {
        reader.attribute |= 0x80;
    } else if (code == 'L') {
        reader.clear();
    } else if (code == 'P') {
        reader.pause();
    } else {
        return 0;
    }
    return 2;
}

Events readPcboard(std::span<const std::uint8_t> bytes) {
    return readCodes(bytes, pcboardCodeAt, '@', true);
}

Events readPipe(std::span<const std::uint8_t> bytes) {
    return readCodes(bytes, pipeCodeAt, '|', true);
}

// No Ctrl-A code shows a Ctrl-A: none is text.
Events readCtrlA(std::span<const std::uint8_t> bytes) {
    return readCodes(bytes, ctrlACodeAt, ctrlA, false);
}

void checkExports(std::span<const std::uint8_t> bytes) {
    struct Format {
        const char* name;
        Events (*read)(std::span<const std::uint8_t>);
        bool exactGlyphs;
        bool pauses;
    };
    const Format formats[] = {
        {"ansi", [](std::span<const std::uint8_t> b) { return readAnsi(b, false); }, false, false},
        {"pcboard", readPcboard, false, true},
        {"pipe", readPipe, false, true},
        {"ctrl-a", readCtrlA, false, true},
        {"utf8", [](std::span<const std::uint8_t> b) { return readAnsi(b, true); }, true, false},
    };
    for (const Format& f : formats) {
        const ExportFormat* format = exportFormatNamed(f.name);
        check(format != nullptr, "a format the export does not know");
        std::vector<std::uint8_t> written = exportDisplayFile(bytes, *format).bytes;
        Events want =
            displayEvents(bytes, f.exactGlyphs, f.name == std::string_view("ctrl-a"), f.pauses);
        check(f.read(written) == want, "an export that shows other cells than the display file");
    }
}

// The web page, its element alone: after its style, nothing but the
// page's own tags, character references and text, so that no byte of the
// file becomes markup; the text UTF-8 with no control but the rows' ends;
// no more rows than the screen's, no more cells a row than 80.
void checkHtml(std::span<const std::uint8_t> bytes) {
    // The screen model's clears, which the fake host keeps for the screen's
    // own tests.
    fakeHost.frames.clear();
    const ExportFormat* format = exportFormatNamed("html");
    check(format != nullptr, "no html format");
    ExportSettings settings{{2027, 1, 2}, true};
    std::vector<std::uint8_t> written = exportDisplayFile(bytes, *format, settings).bytes;
    std::string page(written.begin(), written.end());
    constexpr std::string_view styleEnd = "</style>\n";
    std::size_t start = page.find(styleEnd);
    check(start != std::string::npos, "a page without its style");
    std::string_view rest = std::string_view(page).substr(start + styleEnd.size());
    constexpr std::string_view tags[] = {"<p class=\"quipz-quip\">",
                                         "<br>",
                                         "</p>",
                                         "<pre aria-hidden=\"true\">",
                                         "<pre>",
                                         "</pre>",
                                         "</span>",
                                         "</div>"};
    constexpr std::string_view references[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
    bool inGrid = false;
    std::size_t rows = 0;
    std::size_t cells = 0;
    while (!rest.empty()) {
        std::size_t length = 0;
        if (rest.starts_with("<span class=\"")) {
            length = rest.find("\">");
            check(length != std::string_view::npos, "a run's tag without its end");
            std::string classes(rest.substr(13, length - 13));
            unsigned foreground = 0;
            unsigned background = 0;
            char blink[3] = {};
            int read = std::sscanf(classes.c_str(), "f%u b%u %2s", &foreground, &background, blink);
            check((read == 2 || (read == 3 && std::string_view(blink) == "k")) && foreground < 16 &&
                      background < 8 &&
                      classes == "f" + std::to_string(foreground) + " b" +
                                     std::to_string(background) + (read == 3 ? " k" : ""),
                  "a run of other classes than its colours");
            length += 2;
        } else if (rest[0] == '<') {
            for (std::string_view tag : tags) {
                length = rest.starts_with(tag) ? tag.size() : length;
            }
            check(length != 0, "markup that is not the page's own");
            inGrid = rest.starts_with("<pre") || (inGrid && !rest.starts_with("</pre>"));
        } else if (rest[0] == '&') {
            for (std::string_view reference : references) {
                length = rest.starts_with(reference) ? reference.size() : length;
            }
            check(length != 0, "an & that is not one of the page's references");
            cells += inGrid ? 1 : 0;
        } else if (rest[0] == '\n') {
            length = 1;
            if (inGrid) {
                check(cells <= 80, "a row of more than 80 cells");
                ++rows;
                cells = 0;
            }
        } else {
            const auto* at = reinterpret_cast<const std::uint8_t*>(rest.data());
            check(at[0] >= 0x20 && at[0] != 0x7F && at[0] != '>' && at[0] != '"' && at[0] != '\'',
                  "a byte of the text that HTML reads, or a control");
            length = at[0] < 0x80 ? 1 : utf8SequenceLength(at, rest.size());
            check(length != 0, "a byte of no UTF-8 character in the page");
            cells += inGrid ? 1 : 0;
        }
        rest = rest.substr(length);
    }
    // The line feed after <pre> that the parser drops, then the rows.
    check(rows <= 1 + 25, "more rows than the screen's");
}

// The quip file lives in a folder of its own, made once and removed at the
// end of the run.
std::string folder;

void removeFolder() {
    std::remove((folder + "/QUIPZ.TXT").c_str());
    rmdir(folder.c_str());
}

void checkAsQuipFile(std::span<const std::uint8_t> bytes) {
    static bool entered = [] {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern =
            std::string(temporary != nullptr ? temporary : "/tmp") + "/quipz-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
            return false;
        }
        folder = pattern;
        std::atexit(removeFolder);
        return true;
    }();
    check(entered, "no folder for the quip file");
    FILE* file = std::fopen("QUIPZ.TXT", "wb");
    check(file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
              std::fclose(file) == 0,
          "cannot write the quip file");
    QuipReading result = readQuipFile("QUIPZ.TXT");
    check(result.state == QuipFileState::read || result.state == QuipFileState::binary,
          "a readable file was not read");
    for (std::size_t i = 0; i < result.findings.size(); ++i) {
        check(result.findings[i].line >= 1, "a finding before line 1");
        check(i == 0 || result.findings[i - 1].line <= result.findings[i].line,
              "findings out of the order of their lines");
        checkShowable(findingMessage(result.findings[i], "QUIPZ.TXT"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    scanDisplayCodes(bytes);
    checkExports(bytes);
    checkHtml(bytes);
    checkAsQuipFile(bytes);
    return 0;
}
