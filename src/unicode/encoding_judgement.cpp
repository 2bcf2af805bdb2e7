#include "unicode/encoding_judgement.h"

#include "unicode/utf8.h"

#include <algorithm>
#include <cstddef>

namespace {

using Bytes = std::span<const std::uint8_t>;

bool isAsciiLetter(int byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool isSmallLetter(int byte) {
    return byte >= 'a' && byte <= 'z';
}

bool isCapital(int byte) {
    return byte >= 'A' && byte <= 'Z';
}

bool isBlank(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == -1;
}

// Code page 437's signs that stand beside letters in its own text: its
// sharp s, micro, degree, superscript two, square and no-break space, but
// never inside a word.
bool isCodePage437Unit(int byte) {
    return byte == 0xE1 || byte == 0xE6 || byte == 0xF8 || byte == 0xFD || byte == 0xFE ||
           byte == 0xFF;
}

bool isDigit(int byte) {
    return byte >= '0' && byte <= '9';
}

// A letter beside which Latin-2's own letters stand: an ASCII letter, or a
// byte of 0xE0-0xFF, a small letter of Latin-1 and 2 (in code page 437
// Greek and mathematics, which no box drawing joins).
bool isLetterByte(int byte) {
    return isAsciiLetter(byte) || (byte >= 0xE0 && !isCodePage437Unit(byte));
}

// Latin-2's letters where Latin-1 has symbols.
bool isLatin2Letter(int byte) {
    switch (byte) {
    case 0xA3:
    case 0xA5:
    case 0xA6:
    case 0xAC:
    case 0xAF:
    case 0xB1:
    case 0xB3:
    case 0xB5:
    case 0xB6:
    case 0xB9:
    case 0xBC:
    case 0xBE:
    case 0xBF:
        return true;
    default:
        return false;
    }
}

// Esperanto's letters in Latin-3: c, g, h, j, s with a circumflex and u
// with a breve, capital and small.
bool isEsperantoLetter(int byte) {
    switch (byte) {
    case 0xA6:
    case 0xAC:
    case 0xB6:
    case 0xBC:
    case 0xC6:
    case 0xD8:
    case 0xDD:
    case 0xDE:
    case 0xE6:
    case 0xF8:
    case 0xFD:
    case 0xFE:
        return true;
    default:
        return false;
    }
}

bool isPunctuation(int byte) {
    return byte == '.' || byte == ',' || byte == '!' || byte == '?' || byte == ';' || byte == ':';
}

class Text {
  public:
    explicit Text(Bytes bytes) : bytes_(bytes) {}
    std::size_t size() const { return bytes_.size(); }
    // The byte at `at`, or -1 beyond either end.
    int at(std::ptrdiff_t at) const {
        return at < 0 || static_cast<std::size_t>(at) >= bytes_.size()
                   ? -1
                   : bytes_[static_cast<std::size_t>(at)];
    }

  private:
    Bytes bytes_;
};

bool isSmallVowel(int byte) {
    return byte == 'a' || byte == 'e' || byte == 'i' || byte == 'o' || byte == 'u';
}

// Whether code page 437's micro, degree, superscript two or square (0xE6,
// 0xF8, 0xFD, 0xFE) stands where only a letter does: Latin-1's ae, o with
// stroke, y with acute and thorn; Esperanto's c, g, u and s with their
// marks. Code page 437 sets its units after digits and blanks (5 micro-s,
// 20 degrees C, the numero sign "n" degree, a square as a bullet) and
// squares whole words (m, a): never inside a word, the micro and the bullet
// never after a letter (Esperanto's "even", an elided "fish"), the degree
// and the bullet never before a small letter at a word's start ("it",
// "she"), the micro not before a small vowel ("each"), the square not after
// an a or e ending a longer word, or after a capital A or E alone ("also",
// "or").
bool isUnitAsLetter(const Text& text, std::ptrdiff_t i) {
    int byte = text.at(i);
    int before = text.at(i - 1);
    int after = text.at(i + 1);
    if (isAsciiLetter(before) && isAsciiLetter(after)) {
        return true;
    }
    switch (byte) {
    case 0xE6:
        return isAsciiLetter(before) || (isBlank(before) && isSmallVowel(after));
    case 0xF8:
        return isBlank(before) && isSmallLetter(after);
    case 0xFE:
        return isAsciiLetter(before) || (isBlank(before) && isSmallLetter(after));
    case 0xFD:
        return ((before == 'a' || before == 'e') && isAsciiLetter(text.at(i - 2))) ||
               ((before == 'A' || before == 'E') && isBlank(text.at(i - 2)));
    default:
        return false;
    }
}

bool isLatinLetterSign(const Text& text, std::ptrdiff_t i) {
    int byte = text.at(i);
    int before = text.at(i - 1);
    int after = text.at(i + 1);
    if (byte >= 0xC0 && !isCodePage437Unit(byte)) {
        return isAsciiLetter(before) || isAsciiLetter(after);
    }
    if (isCodePage437Unit(byte) && byte != 0xE1 && byte != 0xFF) {
        return isUnitAsLetter(text, i);
    }
    // Latin-2's capitals start words. Its l and z with stroke and dot are
    // code page 437's vertical line and corner, which art sets beside words:
    // those count only inside a word.
    if (isLatin2Letter(byte)) {
        if (byte < 0xB0) {
            return isLetterByte(after);
        }
        if (byte == 0xB3 || byte == 0xBF) {
            return isLetterByte(before) && isLetterByte(after);
        }
        return isLetterByte(before) || isLetterByte(after);
    }
    return false;
}

bool isWindowsPunctuationSign(const Text& text, std::ptrdiff_t i) {
    int byte = text.at(i);
    int before = text.at(i - 1);
    int after = text.at(i + 1);
    switch (byte) {
    case 0x96:
    case 0x97:
        return isBlank(before) && isBlank(after);
    case 0x92:
        return isSmallLetter(before) && isSmallLetter(after);
    case 0x80: // the euro sign beside an amount: "5 €", "€5"
        return !isAsciiLetter(before) && before < 0x80 && !isAsciiLetter(after) && after < 0x80 &&
               (isDigit(before) || isDigit(after) || (before == ' ' && isDigit(text.at(i - 2))) ||
                (after == ' ' && isDigit(text.at(i + 2))));
    default:
        return false;
    }
}

// Quotes around words: an opening one, and a closing one after it.
bool hasWindowsQuotes(const Text& text) {
    bool opened = false;
    bool capitalAfterOpening = false;
    for (std::ptrdiff_t i = 0; static_cast<std::size_t>(i) < text.size(); ++i) {
        int byte = text.at(i);
        int before = text.at(i - 1);
        int after = text.at(i + 1);
        bool opening = (byte == 0x84 || byte == 0x91 || byte == 0x93) &&
                       (isBlank(before) || before == '(') && isAsciiLetter(after);
        bool closing = opened && (byte == 0x92 || byte == 0x93 || byte == 0x94) &&
                       (isAsciiLetter(before) || isPunctuation(before)) &&
                       (isBlank(after) || isPunctuation(after) || after == ')');
        if (closing && (capitalAfterOpening || isPunctuation(before))) {
            return true;
        }
        if (opening) {
            opened = true;
            capitalAfterOpening = capitalAfterOpening || isCapital(after);
        }
    }
    return false;
}

bool isUtf8BeyondAscii(Bytes text) {
    Utf8Reading reading = readUtf8(text, text.size());
    return reading.valid && reading.beyondAscii;
}

} // namespace

// Whether `text`, not UTF-8, shows signs of a Western or Central European
// code page, which no code page 437 text shows:
// - a byte 0xC0-0xFF (a box drawing, Greek or mathematical sign of code
//   page 437, a letter of Latin-1 and Latin-2) directly beside an ASCII
//   letter; but not 0xE1, 0xE6, 0xF8, 0xFD, 0xFE and 0xFF, code page
//   437's sharp s, micro, degree, superscript two, square and no-break
//   space, which stand beside letters; unless one of 0xE6, 0xF8, 0xFD and
//   0xFE stands where code page 437 sets no unit: between two ASCII
//   letters; 0xE6 or 0xFE after one; 0xF8 or 0xFE at a word's start
//   before a small letter, 0xE6 before a small vowel; 0xFD after an a or e
//   ending a longer word, or after a capital A or E alone;
// - one of Latin-2's letters among Latin-1's symbols: a capital (0xA3,
//   0xA5, 0xA6, 0xAC, 0xAF) before a letter, a small letter (0xB1, 0xB5,
//   0xB6, 0xB9, 0xBC, 0xBE) beside one, and the l with stroke 0xB3 and the
//   z with dot 0xBF (code page 437's vertical line and corner) between two;
//   a letter here is an ASCII letter, or a byte of 0xE0-0xFF but those six;
// - Windows-1252's dashes 0x96 and 0x97 between blanks, its apostrophe
//   0x92 between small letters, its euro sign 0x80 beside a digit (a blank
//   between them or not) and no letter, or
//   its quotes around words: 0x84, 0x91 or 0x93 opening a word and later
//   0x92, 0x93 or 0x94 closing one, with a capital letter after the first
//   or a punctuation mark before the second.
bool readsAsOtherCodePage(Bytes bytes) {
    // Every sign of another code page is a byte beyond ASCII: plain text,
    // most of a collection, is passed at once.
    if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; })) {
        return false;
    }
    Text text(bytes);
    for (std::ptrdiff_t i = 0; static_cast<std::size_t>(i) < text.size(); ++i) {
        if (isLatinLetterSign(text, i) || isWindowsPunctuationSign(text, i)) {
            return true;
        }
    }
    return hasWindowsQuotes(text);
}

// The encoding of `text` (an entry's lines, or one line), read without
// --encoding:
// - UTF-8 when it is valid UTF-8 with a character beyond ASCII;
// - else Latin-3, Windows-1252, Latin-1 or Latin-2 when its bytes read as
//   8-bit text of such a code page rather than as code page 437
//   (readsAsOtherCodePage): Latin-3 where every byte beyond ASCII is one of
//   Esperanto's letters there (0xA6, 0xAC, 0xB6, 0xBC, 0xC6, 0xD8, 0xDD,
//   0xDE, 0xE6, 0xF8, 0xFD, 0xFE), Latin-2 where one of its own letters
//   shows, Windows-1252 where a byte of 0x80-0x9F does, else Latin-1;
// - else code page 437, as the board's own text is.
TextEncoding judgedEncoding(Bytes text) {
    if (isUtf8BeyondAscii(text)) {
        return TextEncoding::utf8;
    }
    if (!readsAsOtherCodePage(text)) {
        return TextEncoding::codePage437;
    }
    // The likeliest: Latin-3 where every byte beyond ASCII is one of
    // Esperanto's letters, Latin-2 by its own letters, Windows-1252 by bytes
    // that are control characters in Latin-1, else Latin-1.
    if (std::all_of(text.begin(), text.end(),
                    [](std::uint8_t b) { return b < 0x80 || isEsperantoLetter(b); })) {
        return TextEncoding::latin3;
    }
    Text all(text);
    bool windows = false;
    for (std::ptrdiff_t i = 0; static_cast<std::size_t>(i) < all.size(); ++i) {
        int byte = all.at(i);
        if (isLatin2Letter(byte) && isLatinLetterSign(all, i)) {
            return TextEncoding::latin2;
        }
        windows = windows || (byte >= 0x80 && byte <= 0x9F);
    }
    return windows ? TextEncoding::windows1252 : TextEncoding::latin1;
}

TextEncoding fileEncodingOf(TextEncoding one, TextEncoding other) {
    auto rank = [](TextEncoding e) {
        return e == TextEncoding::latin2        ? 4
               : e == TextEncoding::windows1252 ? 3
               : e == TextEncoding::latin1      ? 2
                                                : 1;
    };
    return rank(other) > rank(one) ? other : one;
}
