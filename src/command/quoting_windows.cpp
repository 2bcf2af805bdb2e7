// Names as cmd.exe reads them back and passes them to a program, whose C
// library then splits its command line: plain words as they are, the rest
// in double quotes. Within quotes cmd acts on nothing but "%" (a variable
// such as %PATH% is replaced even there), so each "%" stands outside the
// quotes and the quotes open again after it: what lies between two "%" then
// begins with a quote, which no variable's name does, and cmd leaves both
// as they are. Backslashes before a closing quote are doubled, as the C
// library reads them (a lone "\" would make the quote part of the name).
// What no Windows name holds (a control character, a bidirectional control,
// a '"', a byte of no character) is shown as <U+XXXX> or <XX> inside the
// quotes, where cmd takes "<" as text: pasted, it names no file and runs
// nothing.
//
// Windows gives a program its arguments and its names in the system's ANSI
// code page, and the companions write UTF-8: a name is shown as the
// characters that code page makes of it, which is what a sysop typed.

#include "command/quoting.h"
#include "command/quoting_forms.h"

#include "unicode/utf8.h"

#include <cstdio>
#include <windows.h>

namespace {

// What cmd and the C library take as part of a word besides letters and
// digits.
constexpr std::string_view plainPunctuation = "#$'+-./:@[\\]_`{}~";

// `name`'s characters in UTF-8, read in the ANSI code page; as it is when
// it is ASCII, or when the code page gives no character for a byte.
std::string inUtf8(std::string_view name) {
    bool ascii = true;
    for (char c : name) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii || name.size() > 0x7FFFFFFF) {
        return std::string(name);
    }
    int size = static_cast<int>(name.size());
    int wide = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
    if (wide <= 0) {
        return std::string(name);
    }
    std::wstring characters(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), size, characters.data(), wide);
    int length =
        WideCharToMultiByte(CP_UTF8, 0, characters.data(), wide, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return std::string(name);
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, characters.data(), wide, text.data(), length, nullptr, nullptr);
    return text;
}

// The escape of what no name holds at `at`, and how many bytes it takes.
std::size_t appendEscape(std::string& out, std::span<const std::uint8_t> rest) {
    Utf8Character character = decodeUtf8(rest);
    char text[16];
    if (character.length == 0) {
        std::snprintf(text, sizeof text, "<%02X>", rest[0]);
        out += text;
        return 1;
    }
    std::snprintf(text, sizeof text, "<U+%04X>", static_cast<unsigned>(character.codePoint));
    out += text;
    return character.length;
}

std::string cmdQuoted(std::span<const std::uint8_t> bytes) {
    std::string out;
    bool open = false;
    bool afterPercent = false;
    std::size_t backslashes = 0; // the run just written inside the quotes
    auto openQuotes = [&] {
        if (!open) {
            out += '"';
            open = true;
            backslashes = 0;
        }
    };
    auto closeQuotes = [&] {
        if (open) {
            out.append(backslashes, '\\');
            out += '"';
            open = false;
        }
    };
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = printableLength(bytes.data() + at, bytes.size() - at);
        if (length == 1 && bytes[at] == '%') {
            closeQuotes();
            // "%%" would be read as a variable of no name: a quote between.
            out += afterPercent ? "\"\"%" : "%";
            afterPercent = true;
            at += 1;
            continue;
        }
        afterPercent = false;
        openQuotes();
        if (length == 0 || (length == 1 && bytes[at] == '"')) {
            at += appendEscape(out, bytes.subspan(at));
            backslashes = 0;
            continue;
        }
        out.append(reinterpret_cast<const char*>(bytes.data() + at), length);
        backslashes = bytes[at] == '\\' ? backslashes + 1 : 0;
        at += length;
    }
    if (out.empty()) {
        return "\"\"";
    }
    closeQuotes();
    return out;
}

} // namespace

const char currentFolderPrefix[] = ".\\";

std::string quotedName(std::string_view name, Quotes quotes) {
    std::string text = inUtf8(name);
    std::span<const std::uint8_t> bytes = bytesOf(text);
    return quotes == Quotes::always || needsQuotes(bytes, plainPunctuation) ? cmdQuoted(bytes)
                                                                            : text;
}
