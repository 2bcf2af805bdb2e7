// Gives arbitrary bytes to the companions as a display file and as a quip
// file. The display codes must cover the input exactly, token by token;
// every format of the export, read back by its reader (written apart from
// the export, and shared with the end-to-end test), must give the display
// file's cells, clears and pauses, so that no byte of the text ever becomes
// a code; the web page must hold no markup but its own, and no more than the
// screen's cells; the check must read any file without a failure, give its
// findings in the order of their lines, and word them with no byte that a
// terminal acts on. Any other fault is caught by the sanitizers.
#include "command/quoting.h"
#include "displaycode/display_codes.h"
#include "export/display_export.h"
#include "export_readers.h"
#include "fake_console_host.h"
#include "quipcheck/finding_messages.h"
#include "unicode/utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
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

// Every format read back by its reader (export_readers.h) as the display
// file's cells, clears and pauses, ending in light grey.
void checkExports(std::span<const std::uint8_t> bytes) {
    ScreenReading display = readDisplayFile(bytes);
    for (const ExportReader& reader : exportReaders) {
        const ExportFormat* format = exportFormatNamed(reader.format);
        check(format != nullptr, "a format the export does not know");
        std::vector<std::uint8_t> written = exportDisplayFile(bytes, *format).bytes;
        ScreenReading read = reader.read(written);
        if (!read.refusal.empty()) {
            std::fprintf(stderr, "companions_fuzz: --to %.*s: %s\n",
                         static_cast<int>(reader.format.size()), reader.format.data(),
                         read.refusal.c_str());
        }
        check(read.refusal.empty(), "an export its format's reader refuses");
        check(read.events == expectedEvents(display, reader),
              "an export that shows other cells than the display file");
        check(read.attribute == 0x07, "the colours not reset at the end");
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
    // UTF-16 (a byte-order mark of either order) is judged as such, not read.
    check(result.state == QuipFileState::read || result.state == QuipFileState::binary ||
              result.state == QuipFileState::utf16,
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
