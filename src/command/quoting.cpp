#include "command/quoting.h"
#include "command/quoting_forms.h"

#include "textmode/code_page_437.h"
#include "unicode/utf8.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint8_t singleQuote = '\'';

// The characters that turn the order a terminal draws the text after them
// in: a name holding one may show as another name (a ".txt" that reads as
// "txt." or a folder that seems to come after its file), so they are
// escaped as the C1 controls are. The embeddings and overrides
// (U+202A-U+202E), the isolates (U+2066-U+2069), and the invisible marks
// that change where neutral characters such as "." and "/" go (U+200E,
// U+200F, U+061C), each as its UTF-8 bytes.
constexpr auto bidiControls = std::to_array<std::string_view>({
    "\xD8\x9C",                                                                     // U+061C
    "\xE2\x80\x8E", "\xE2\x80\x8F",                                                 // U+200E-U+200F
    "\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE", // U+202A-U+202E
    "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9",                 // U+2066-U+2069
});

bool isBidiControl(const std::uint8_t* at, std::size_t length) {
    std::string_view character(reinterpret_cast<const char*>(at), length);
    return std::find(bidiControls.begin(), bidiControls.end(), character) != bidiControls.end();
}

} // namespace

std::size_t printableLength(const std::uint8_t* at, std::size_t available) {
    if (at[0] < 0x80 && !isControlByte(at[0])) {
        return 1;
    }
    std::size_t length = utf8SequenceLength(at, available);
    // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
    bool c1 = length == 2 && at[0] == 0xC2 && at[1] < 0xA0;
    return c1 || isBidiControl(at, length) ? 0 : length;
}

bool needsQuotes(std::span<const std::uint8_t> bytes, std::string_view plainPunctuation) {
    auto plain = [plainPunctuation](std::uint8_t byte) {
        return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
               (byte >= 'a' && byte <= 'z') ||
               plainPunctuation.find(static_cast<char>(byte)) != plainPunctuation.npos;
    };
    if (bytes.empty()) {
        return true;
    }
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = printableLength(bytes.data() + at, bytes.size() - at);
        if (length == 0 || (length == 1 && !plain(bytes[at]))) {
            return true;
        }
        at += length;
    }
    return false;
}

namespace {

struct NamedEscape {
    std::uint8_t byte;
    char letter;
};

// The escapes that a shell's $'...' has letters for; other bytes are octal.
constexpr auto namedEscapes = std::to_array<NamedEscape>({
    {0x07, 'a'},
    {0x08, 'b'},
    {0x09, 't'},
    {0x0A, 'n'},
    {0x0B, 'v'},
    {0x0C, 'f'},
    {0x0D, 'r'},
});

void appendEscape(std::string& out, std::uint8_t byte) {
    out += '\\';
    auto named = std::find_if(namedEscapes.begin(), namedEscapes.end(),
                              [byte](const NamedEscape& e) { return e.byte == byte; });
    if (named != namedEscapes.end()) {
        out += named->letter;
        return;
    }
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + (byte >> 3 & 7));
    out += static_cast<char>('0' + (byte & 7));
}

} // namespace

// Single quotes around what a terminal shows as it is, $'...' around the
// escapes, \' for a quote; the pieces stand side by side as one word.
std::string shellQuoted(std::span<const std::uint8_t> bytes) {
    enum class Open { none, plain, escapes };
    Open open = Open::none;
    std::string out;
    auto openAs = [&](Open wanted) {
        if (open == wanted) {
            return;
        }
        if (open != Open::none) {
            out += '\'';
        }
        if (wanted == Open::plain) {
            out += '\'';
        } else if (wanted == Open::escapes) {
            out += "$'";
        }
        open = wanted;
    };
    if (bytes.empty()) {
        return "''";
    }
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = printableLength(bytes.data() + at, bytes.size() - at);
        if (length == 1 && bytes[at] == singleQuote) {
            openAs(Open::none);
            out += "\\'";
        } else if (length != 0) {
            openAs(Open::plain);
            out.append(reinterpret_cast<const char*>(bytes.data() + at), length);
        } else {
            openAs(Open::escapes);
            appendEscape(out, bytes[at]);
            length = 1;
        }
        at += length;
    }
    openAs(Open::none);
    return out;
}

std::string commandWord(std::string_view name) {
    return quotedName(name.starts_with('-') ? currentFolderPrefix + std::string(name)
                                            : std::string(name));
}

std::string quotedUtf8Text(std::string_view text) {
    return shellQuoted(bytesOf(text));
}

std::string quotedText(std::span<const std::uint8_t> bytes) {
    std::string glyphs;
    for (std::uint8_t byte : bytes) {
        if (isControlByte(byte)) {
            glyphs += static_cast<char>(byte); // escaped below
            continue;
        }
        std::uint8_t out[maxGlyphBytes];
        std::uint8_t* end = putGlyph(out, byte);
        glyphs.append(reinterpret_cast<const char*>(out), static_cast<std::size_t>(end - out));
    }
    return shellQuoted(bytesOf(glyphs));
}
