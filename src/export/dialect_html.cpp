// A web page of the picture, for a board's web site: the cells the file
// leaves on the screen of 80 by 25 that the view shows when there is no
// terminal (which is the screen a terminal of that size shows at the
// file's closing pause), each glyph as its Unicode character and each cell
// in its PC colour. The file is drawn by the view's own screen model, so
// that clears, wrapping and scrolling are the view's; a pause leaves no
// trace. Nothing is fetched (no script, font, image or style sheet), so
// that the page shows offline and wherever the board's own page may show
// its own style; the style is the same text every day.
//
// For people who cannot see the picture, a bulletin's art and frame are
// hidden from screen readers and its quip is given as text; another
// display file's text is read as it stands.

#include "bulletin/bulletin.h"
#include "displaycode/display_codes.h"
#include "export/dialect.h"
#include "screen/console.h"
#include "textmode/code_page_437.h"
#include "textmode/pc_colours.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The class of the page's one element, which a sysop may style; every rule
// of the page's own style is under it.
constexpr const char* pageClass = "quipz-bulletin";

struct PageSettings {
    bool fragment;
    CalendarDate date;
    /// The bulletin's quip; nullptr for another display file.
    const BulletinQuip* quip;
};

void append(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

struct Reference {
    char character;
    std::string_view written;
};

// What HTML reads as markup in text or in a quoted attribute; every other
// glyph of code page 437 is a plain character, none of them a control.
constexpr auto references = std::to_array<Reference>({
    {'&', "&amp;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
    {'"', "&quot;"},
    {'\'', "&#39;"},
});

void appendGlyph(Bytes& out, std::uint8_t byte) {
    for (const Reference& reference : references) {
        if (codePage437[byte] == static_cast<unsigned char>(reference.character)) {
            append(out, reference.written);
            return;
        }
    }
    std::uint8_t glyph[maxGlyphBytes];
    out.insert(out.end(), glyph, putGlyph(glyph, byte));
}

std::string hexColour(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFFu));
    return text;
}

// The fonts first that have every glyph of code page 437 at one width, the
// box drawings and blocks among them, so that the columns stay in line.
constexpr std::string_view fontStack =
    R"("DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, monospace)";

// The style, every rule under the page's class; the same text every day.
// The cells are inline blocks, so that each background fills its row's
// height and the art's blocks meet. The font shrinks on a narrow window
// rather than make the page scroll sideways: 80 cells are 48 em wide. A
// blinking cell's glyph comes and goes, as on the PC's screen, but stays
// for a reader who asks for less motion.
std::string scopedStyle() {
    std::string scope = std::string(".") + pageClass;
    std::string style = scope + " pre{margin:0;padding:0;width:80ch;overflow:hidden;" +
                        "white-space:pre;background:" + hexColour(vgaColourOfPc[0]) +
                        ";color:" + hexColour(vgaColourOfPc[7]) +
                        ";font-family:" + std::string(fontStack) +
                        ";font-size:min(16px,calc((100vw - 2rem) / 49));line-height:1.17}\n";
    style += scope + " pre span{display:inline-block;vertical-align:top}\n";
    for (std::size_t colour = 0; colour < vgaColourOfPc.size(); ++colour) {
        style += scope + " .f" + std::to_string(colour) +
                 "{color:" + hexColour(vgaColourOfPc[colour]) + "}\n";
    }
    for (std::size_t colour = 0; colour < 8; ++colour) {
        style += scope + " .b" + std::to_string(colour) +
                 "{background:" + hexColour(vgaColourOfPc[colour]) + "}\n";
    }
    style += scope +
             " .k{animation:quipz-blink 1s step-end infinite}\n"
             "@keyframes quipz-blink{50%{color:transparent}}\n"
             "@media (prefers-reduced-motion:reduce){" +
             scope + " .k{animation:none}}\n";
    // Read by a screen reader, not shown.
    style += scope + " .quipz-quip{position:absolute;width:1px;height:1px;margin:-1px;padding:0;" +
             "border:0;overflow:hidden;clip:rect(0 0 0 0);clip-path:inset(50%);" +
             "white-space:nowrap}\n";
    return style;
}

constexpr auto monthNames =
    std::to_array<std::string_view>({"January", "February", "March", "April", "May", "June", "July",
                                     "August", "September", "October", "November", "December"});

void appendDate(Bytes& out, const CalendarDate& date) {
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04u-%02u-%02u", date.year % 10000, date.month % 100,
                  date.day % 100);
    append(out, "<time datetime=\"");
    append(out, iso);
    append(out, "\">");
    append(out, std::to_string(date.day) + " " + std::string(monthNames[(date.month + 11) % 12]) +
                    " " + std::to_string(date.year));
    append(out, "</time>");
}

// The text of a quip line as a screen reader reads it: its display codes
// left out, a line end inside it a blank.
void appendQuipLine(Bytes& out, std::span<const std::uint8_t> line) {
    while (!line.empty()) {
        DisplayToken token = nextDisplayToken(line);
        if (token.piece == DisplayPiece::text) {
            for (std::uint8_t byte : line.first(token.length)) {
                appendGlyph(out, byte == '\r' || byte == '\n' ? ' ' : byte);
            }
        }
        line = line.subspan(token.length);
    }
}

bool blankGlyph(std::uint8_t byte) {
    return codePage437[byte] == ' ' || codePage437[byte] == 0xA0;
}

// Whether the cell shows anything on a black screen.
bool showsAnything(const std::uint8_t* cell) {
    return !blankGlyph(cell[0]) || (cell[1] & 0x70u) != 0;
}

void appendRun(Bytes& out, TextAttribute attribute, const std::uint8_t* cells, std::size_t count) {
    append(out, "<span class=\"f" + std::to_string(attribute & 0x0Fu) + " b" +
                    std::to_string((attribute >> 4) & 0x07u) +
                    ((attribute & 0x80u) != 0 ? " k" : "") + "\">");
    for (std::size_t i = 0; i < count; ++i) {
        appendGlyph(out, cells[2 * i]);
    }
    append(out, "</span>");
}

// A row as runs of cells of one attribute; blanks on black at its end,
// which look as the screen's own black, are left out.
void appendRow(Bytes& out, const std::uint8_t* row) {
    std::size_t end = screenColumns;
    while (end > 0 && !showsAnything(row + 2 * (end - 1))) {
        --end;
    }
    std::size_t start = 0;
    while (start < end) {
        std::size_t next = start + 1;
        while (next < end && row[2 * next + 1] == row[2 * start + 1]) {
            ++next;
        }
        appendRun(out, row[2 * start + 1], row + 2 * start, next - start);
        start = next;
    }
}

void appendElement(Bytes& out, VideoBuffer screen, const PageSettings& settings) {
    append(out, std::string("<div class=\"") + pageClass + "\">\n");
    if (settings.fragment) {
        append(out, "<style>\n" + scopedStyle() + "</style>\n");
    }
    if (settings.quip != nullptr) {
        append(out, "<p class=\"quipz-quip\">");
        appendQuipLine(out, settings.quip->setup);
        append(out, "<br>");
        appendQuipLine(out, settings.quip->punch);
        append(out, "</p>\n<pre aria-hidden=\"true\">");
    } else {
        append(out, "<pre>");
    }
    // The parser drops a line feed right after the tag, which would
    // otherwise be the first row's end.
    append(out, "\n");
    std::size_t rows = screen.size / rowBytes;
    while (rows > 0) {
        const std::uint8_t* row = screen.bytes + (rows - 1) * rowBytes;
        bool shows = false;
        for (std::size_t column = 0; column < screenColumns; ++column) {
            shows = shows || showsAnything(row + 2 * column);
        }
        if (shows) {
            break;
        }
        --rows;
    }
    for (std::size_t row = 0; row < rows; ++row) {
        appendRow(out, screen.bytes + row * rowBytes);
        append(out, "\n");
    }
    append(out, "</pre>\n</div>\n");
}

// The page of the screen's rows down to the lowest that shows anything,
// 80 cells each.
void appendPage(Bytes& out, VideoBuffer screen, const PageSettings& settings) {
    if (settings.fragment) {
        appendElement(out, screen, settings);
        return;
    }
    append(out, "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                "<title>The quip of the day</title>\n<style>\n"
                "body{margin:1rem;background:#000000;color:#AAAAAA;"
                "font-family:sans-serif}\n"
                "h1{font-size:1.25rem;margin:0 0 1rem}\n" +
                    scopedStyle() + "</style>\n</head>\n<body>\n<h1>The quip of the day, ");
    appendDate(out, settings.date);
    append(out, "</h1>\n");
    appendElement(out, screen, settings);
    append(out, "</body>\n</html>\n");
}

// The file drawn as the view draws it, by the console's screen model.
void startScreen(DialectOutput&) {
    consoleStart(defaultScreenRows, terminalSetUpAttribute);
}

void drawText(DialectOutput&, std::span<const std::uint8_t> text) {
    consoleWriteGlyphs(text);
}

void drawColour(DialectOutput&, TextAttribute attribute) {
    consoleSetAttribute(attribute);
}

void drawClear(DialectOutput&) {
    consoleClear();
}

void writePage(DialectOutput& out) {
    BulletinQuip quip;
    bool bulletin = readBulletinQuip(out.file, quip);
    appendPage(out.bytes, consoleScreenMemory(),
               {out.settings.fragment, out.settings.date, bulletin ? &quip : nullptr});
}

} // namespace

extern const DialectWriter htmlDialect = {
    .begin = startScreen,
    .text = drawText,
    .colour = drawColour,
    .clear = drawClear,
    .pause = writeNothing,
    .end = writePage,
};
