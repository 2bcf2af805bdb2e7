#include "export/display_export.h"

#include "displaycode/display_codes.h"
#include "export/sauce.h"
#include "runtime/ascii_case.h"
#include "screen/console.h"
#include "textmode/code_page_437.h"
#include "textmode/pc_colours.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct StandIn {
    std::uint8_t byte;
    std::uint8_t shown;
};

// A caller's terminal drops NUL, rings at a bell, moves the cursor at a
// backspace or a tab, clears the screen at a form feed (the board's
// terminals do) and starts a sequence at an escape; a Ctrl-Z ends the text
// before a SAUCE record, and many boards stop showing a file there. The PC's other control bytes
// are drawn as their glyphs by the PC's screen and the board's terminals alike.
constexpr std::uint8_t smallSquare = 0xFE;
constexpr auto standIns = std::to_array<StandIn>({
    {0x00, ' '},
    {0x07, smallSquare},
    {0x08, smallSquare},
    {0x09, smallSquare},
    {0x0C, smallSquare},
    {0x1A, smallSquare},
    {0x1B, smallSquare},
});

constexpr std::uint8_t ctrlA = 0x01;
constexpr std::uint8_t carriageReturn = 0x0D;
constexpr std::uint8_t lineFeed = 0x0A;

void append(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

char upperHexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0x0Fu];
}

void appendAnsiAttribute(Bytes& out, TextAttribute attribute) {
    Bytes sequence = ansiArtAttribute(attribute);
    out.insert(out.end(), sequence.begin(), sequence.end());
}

// "@X", then the background digit, its high bit the blink, as in the
// display file's own "@BF@".
void appendPcboardAttribute(Bytes& out, TextAttribute attribute) {
    append(out, "@X");
    out.push_back(static_cast<std::uint8_t>(upperHexDigit(attribute >> 4)));
    out.push_back(static_cast<std::uint8_t>(upperHexDigit(attribute)));
}

void appendPipeCode(Bytes& out, unsigned number) {
    out.push_back('|');
    out.push_back(static_cast<std::uint8_t>('0' + number / 10));
    out.push_back(static_cast<std::uint8_t>('0' + number % 10));
}

// The foreground by "|00"-"|15", which keeps the background; then the
// background by "|16"-"|23", or "|24"-"|31" with blink. The numbers are the
// PC's colour numbers.
void appendPipeAttribute(Bytes& out, TextAttribute attribute) {
    appendPipeCode(out, attribute & 0x0Fu);
    appendPipeCode(out, ((attribute & 0x80u) != 0 ? 24u : 16u) + ((attribute >> 4) & 0x07u));
}

// The letters of the foreground colours, in the ANSI terminal's order.
constexpr auto ctrlAColourLetters = std::to_array<char>({'K', 'R', 'G', 'Y', 'B', 'M', 'C', 'W'});
static_assert(ctrlAColourLetters.size() == ansiColourOfPc.size(), "a letter for every colour");

void appendCtrlACode(Bytes& out, char code) {
    out.push_back(ctrlA);
    out.push_back(static_cast<std::uint8_t>(code));
}

// "N" first, which sets light grey on black with no bright and no blink, so
// that the codes after it say the whole attribute.
void appendCtrlAAttribute(Bytes& out, TextAttribute attribute) {
    appendCtrlACode(out, 'N');
    appendCtrlACode(out, ctrlAColourLetters[ansiColourOfPc[attribute & 0x07u]]);
    if ((attribute & 0x08u) != 0) {
        appendCtrlACode(out, 'H');
    }
    appendCtrlACode(out, static_cast<char>('0' + ansiColourOfPc[(attribute >> 4) & 0x07u]));
    if ((attribute & 0x80u) != 0) {
        appendCtrlACode(out, 'I');
    }
}

// A "@" or "|" of the text, which a board would read as the start of a code
// with what follows it: the byte, then a code that sets the colours the text
// has already, which ends any code the byte could start.
void appendPcboardAt(Bytes& out, TextAttribute current) {
    out.push_back('@');
    appendPcboardAttribute(out, current);
}

void appendPipeBar(Bytes& out, TextAttribute current) {
    out.push_back('|');
    appendPipeCode(out, current & 0x0Fu);
}

// Ctrl-A codes have no way to show a Ctrl-A itself.
void appendCtrlAStandIn(Bytes& out, TextAttribute) {
    out.push_back(smallSquare);
}

struct Dialect {
    const char* name;
    ExportFormat format;
    std::uint8_t sauceFileType;
    void (*setAttribute)(Bytes&, TextAttribute);
    std::string_view clearScreen;
    std::string_view pause; ///< "" where the format cannot wait for a key
    /// What sets the colours back at the end: the terminal's own colours
    /// where the format has a code for them, else light grey on black.
    std::string_view reset;
    bool utf8Glyphs;
    /// The byte of the text that starts the format's codes, and how it is
    /// written; 0 and nullptr where textStandIn() covers it (ESC in ansi).
    std::uint8_t codeStart;
    void (*writeCodeStart)(Bytes&, TextAttribute current);
};

// ANSI.SYS homes the cursor at ESC[2J by itself; other terminals do not,
// so the cursor goes home first, by what both read alike.
constexpr std::string_view ansiClear = "\x1b[H\x1b[2J";
constexpr std::string_view ansiReset = "\x1b[0m";

constexpr auto dialects = std::to_array<Dialect>({
    {"ansi", ExportFormat::ansi, sauceAnsi, appendAnsiAttribute, ansiClear, "", ansiReset, false, 0,
     nullptr},
    {"pcboard", ExportFormat::pcboard, saucePcboard, appendPcboardAttribute, "@CLS@", "@PAUSE@",
     "@X07", false, '@', appendPcboardAt},
    {"pipe", ExportFormat::pipe, 0, appendPipeAttribute, "|CL", "|PA", "|07|16", false, '|',
     appendPipeBar},
    {"ctrl-a", ExportFormat::ctrlA, 0, appendCtrlAAttribute, "\x01L", "\x01P", "\x01N", false,
     ctrlA, appendCtrlAStandIn},
    {"utf8", ExportFormat::utf8, 0, appendAnsiAttribute, ansiClear, "", ansiReset, true, 0,
     nullptr},
});

const Dialect& dialectOf(ExportFormat format) {
    return *std::find_if(dialects.begin(), dialects.end(),
                         [format](const Dialect& d) { return d.format == format; });
}

// Where the text puts the cursor, as the view's console moves it: a line
// wraps after column 80, a carriage return goes to column 1, a line feed a
// row down; the rows are not bounded, so that a file taller than a screen
// counts every row it draws.
struct RowCount {
    std::size_t row = 0;
    std::size_t column = 0;
    std::size_t rows = 0;     // of the screen since the last clear
    std::size_t mostRows = 0; // of any screen

    void put(std::uint8_t byte) {
        if (byte == carriageReturn) {
            column = 0;
        } else if (byte == lineFeed) {
            ++row;
        } else {
            rows = std::max(rows, row + 1);
            mostRows = std::max(mostRows, rows);
            if (++column == screenColumns) {
                column = 0;
                ++row;
            }
        }
    }
    void clear() { row = column = rows = 0; }
};

void appendText(Bytes& out, const Dialect& dialect, TextAttribute current,
                std::span<const std::uint8_t> text, RowCount& count) {
    for (std::uint8_t byte : text) {
        count.put(byte);
        if (byte == carriageReturn || byte == lineFeed) {
            out.push_back(byte);
        } else if (dialect.utf8Glyphs) {
            std::uint8_t glyph[maxGlyphBytes];
            out.insert(out.end(), glyph, putGlyph(glyph, byte));
        } else if (dialect.writeCodeStart != nullptr && byte == dialect.codeStart) {
            dialect.writeCodeStart(out, current);
        } else {
            out.push_back(textStandIn(byte));
        }
    }
}

} // namespace

std::optional<ExportFormat> exportFormatNamed(std::string_view name) {
    std::string given(name);
    for (const Dialect& dialect : dialects) {
        if (sameIgnoringCase(given.c_str(), dialect.name)) {
            return dialect.format;
        }
    }
    return std::nullopt;
}

std::string exportFormatNames() {
    std::string names;
    for (const Dialect& dialect : dialects) {
        names += (names.empty() ? "" : ", ") + std::string(dialect.name);
    }
    return names;
}

std::uint8_t sauceFileTypeOf(ExportFormat format) {
    return dialectOf(format).sauceFileType;
}

std::vector<std::uint8_t> ansiArtAttribute(TextAttribute attribute) {
    unsigned foreground = attribute & 0x0Fu;
    unsigned background = (attribute >> 4) & 0x07u;
    // Bright foregrounds are "bold" here, not 90-97: the PC ANSI terminals of
    // a board's callers know only the eight colours and high intensity.
    std::string sequence = "\x1b[0;";
    if (foreground >= 8) {
        sequence += "1;";
    }
    sequence += std::to_string(30 + ansiColourOfPc[foreground & 7u]) + ";" +
                std::to_string(40 + ansiColourOfPc[background]);
    if ((attribute & 0x80u) != 0) {
        sequence += ";5";
    }
    sequence += "m";
    return {sequence.begin(), sequence.end()};
}

std::uint8_t textStandIn(std::uint8_t byte) {
    auto found = std::find_if(standIns.begin(), standIns.end(),
                              [byte](const StandIn& s) { return s.byte == byte; });
    return found != standIns.end() ? found->shown : byte;
}

ExportedFile exportDisplayFile(std::span<const std::uint8_t> file, ExportFormat format) {
    const Dialect& dialect = dialectOf(format);
    ExportedFile exported;
    Bytes& out = exported.bytes;
    out.reserve(file.size() * (dialect.utf8Glyphs ? 3 : 2));
    // The colours before the file's first code are the view's: light grey
    // on black.
    TextAttribute current = terminalSetUpAttribute;
    RowCount count;
    while (!file.empty()) {
        DisplayToken token = nextDisplayToken(file);
        switch (token.piece) {
        case DisplayPiece::text:
            appendText(out, dialect, current, file.first(token.length), count);
            break;
        case DisplayPiece::clearScreen:
            append(out, dialect.clearScreen);
            count.clear();
            break;
        case DisplayPiece::pause:
            append(out, dialect.pause);
            break;
        case DisplayPiece::colour:
            dialect.setAttribute(out, token.attribute);
            current = token.attribute;
            break;
        }
        file = file.subspan(token.length);
    }
    append(out, dialect.reset);
    exported.rows = count.mostRows;
    return exported;
}
