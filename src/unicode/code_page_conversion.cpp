#include "unicode/code_page_conversion.h"

#include "textmode/code_page_437.h"
#include "unicode/compatibility_forms.h"
#include "unicode/eight_bit_code_pages.h"
#include "unicode/utf8.h"

#include <algorithm>
#include <array>

namespace {

// Characters that code page 437 lacks, and what stands for them: the
// typographic quotes, dashes and the minus, the ellipsis, the Unicode
// spaces (the no-break space too: code page 437 has it as 0xFF, but 0xFF is
// the telnet protocol's escape byte, which some boards pass on badly),
// invisible characters, the Latin letters that carry their mark in the
// letter itself, so that Unicode gives them no decomposition, and the
// symbols with a plain fallback: the euro, copyright and trade marks, the
// bullet, and the Greek letters that code page 437 draws with its own.
struct Transliteration {
    char32_t character;
    const char* text;
};

constexpr auto transliterations = std::to_array<Transliteration>({
    {0x00A0, " "},    // no-break space
    {0x00A9, "(c)"},  // copyright sign
    {0x00AD, ""},     // soft hyphen, a hint for breaking the line
    {0x00AE, "(R)"},  // registered sign
    {0x00B4, "'"},    // acute accent, typed as an apostrophe
    {0x00BE, "3/4"},  // three quarters, which code page 437 lacks beside its 1/4 and 1/2
    {0x00D0, "D"},    // eth
    {0x00D7, "x"},    // multiplication sign
    {0x00D8, "O"},    // O with stroke
    {0x00DE, "Th"},   // thorn
    {0x00F0, "d"},    // eth
    {0x00F8, "o"},    // o with stroke
    {0x00FE, "th"},   // thorn
    {0x0110, "D"},    // D with stroke
    {0x0111, "d"},    // d with stroke
    {0x0126, "H"},    // H with stroke
    {0x0127, "h"},    // h with stroke
    {0x0131, "i"},    // dotless i
    {0x0132, "IJ"},   // ligature IJ
    {0x0133, "ij"},   // ligature ij
    {0x013F, "L"},    // L with middle dot
    {0x0140, "l"},    // l with middle dot
    {0x0141, "L"},    // L with stroke
    {0x0142, "l"},    // l with stroke
    {0x0152, "OE"},   // ligature OE
    {0x0153, "oe"},   // ligature oe
    {0x0166, "T"},    // T with stroke
    {0x0167, "t"},    // t with stroke
    {0x017F, "s"},    // long s
    {0x02BC, "'"},    // modifier letter apostrophe
    {0x03B2, "\xE1"}, // Greek beta, drawn as code page 437's sharp s
    {0x03BC, "\xE6"}, // Greek mu, drawn as code page 437's micro sign
    {0x1680, " "},    // ogham space mark
    {0x2000, " "},    // en quad
    {0x2001, " "},    // em quad
    {0x2002, " "},    // en space
    {0x2003, " "},    // em space
    {0x2004, " "},    // three-per-em space
    {0x2005, " "},    // four-per-em space
    {0x2006, " "},    // six-per-em space
    {0x2007, " "},    // figure space
    {0x2008, " "},    // punctuation space
    {0x2009, " "},    // thin space
    {0x200A, " "},    // hair space
    {0x200B, ""},     // zero width space
    {0x200C, ""},     // zero width non-joiner
    {0x200D, ""},     // zero width joiner
    {0x2010, "-"},    // hyphen
    {0x2011, "-"},    // non-breaking hyphen
    {0x2012, "-"},    // figure dash
    {0x2013, "-"},    // en dash
    {0x2014, "-"},    // em dash
    {0x2015, "-"},    // horizontal bar
    {0x2018, "'"},    // left single quotation mark
    {0x2019, "'"},    // right single quotation mark
    {0x201A, "'"},    // single low-9 quotation mark
    {0x201B, "'"},    // single high-reversed-9 quotation mark
    {0x201C, "\""},   // left double quotation mark
    {0x201D, "\""},   // right double quotation mark
    {0x201E, "\""},   // double low-9 quotation mark
    {0x201F, "\""},   // double high-reversed-9 quotation mark
    {0x2022,
     "\xF9"}, // bullet, as code page 437's bullet operator: its own glyph is on a control byte
    {0x2026, "..."},   // horizontal ellipsis
    {0x202F, " "},     // narrow no-break space
    {0x2030, "o/oo"},  // per mille sign
    {0x2031, "o/ooo"}, // per ten thousand sign
    {0x2032, "'"},     // prime
    {0x2033, "\""},    // double prime
    {0x2035, "'"},     // reversed prime
    {0x2036, "\""},    // reversed double prime
    {0x2039, "'"},     // single left-pointing angle quotation mark
    {0x203A, "'"},     // single right-pointing angle quotation mark
    {0x2044, "/"},     // fraction slash, as in the decomposed fractions
    {0x205F, " "},     // medium mathematical space
    {0x2060, ""},      // word joiner
    {0x20AC, "EUR"},   // euro sign
    {0x2212, "-"},     // minus sign
    {0x3000, " "},     // ideographic space
    {0xFEFF, ""},      // zero width no-break space, a byte-order mark inside the text
});
static_assert(std::is_sorted(transliterations.begin(), transliterations.end(),
                             [](const Transliteration& a, const Transliteration& b) {
                                 return a.character < b.character;
                             }),
              "sorted by character, for the search");

// The Latin letters with diacritics of U+00C0-U+024F and U+1E00-U+1EFF, as
// Unicode's canonical decomposition gives them: the base letter (a letter
// of the table above where its base carries the mark itself, as the long s
// of U+1E9B does) and, for a letter of one mark, that mark; 0 for a letter
// of several. A letter that code page 437 lacks becomes its base letter; a
// base letter followed by a combining mark becomes the letter of both where
// code page 437 has it.
struct Letter {
    char16_t letter;
    char16_t base;
    char16_t mark;
};

constexpr auto letters = std::to_array<Letter>({
    {0x00C0, 'A', 0x0300},    {0x00C1, 'A', 0x0301},    {0x00C2, 'A', 0x0302},
    {0x00C3, 'A', 0x0303},    {0x00C4, 'A', 0x0308},    {0x00C5, 'A', 0x030A},
    {0x00C7, 'C', 0x0327},    {0x00C8, 'E', 0x0300},    {0x00C9, 'E', 0x0301},
    {0x00CA, 'E', 0x0302},    {0x00CB, 'E', 0x0308},    {0x00CC, 'I', 0x0300},
    {0x00CD, 'I', 0x0301},    {0x00CE, 'I', 0x0302},    {0x00CF, 'I', 0x0308},
    {0x00D1, 'N', 0x0303},    {0x00D2, 'O', 0x0300},    {0x00D3, 'O', 0x0301},
    {0x00D4, 'O', 0x0302},    {0x00D5, 'O', 0x0303},    {0x00D6, 'O', 0x0308},
    {0x00D9, 'U', 0x0300},    {0x00DA, 'U', 0x0301},    {0x00DB, 'U', 0x0302},
    {0x00DC, 'U', 0x0308},    {0x00DD, 'Y', 0x0301},    {0x00E0, 'a', 0x0300},
    {0x00E1, 'a', 0x0301},    {0x00E2, 'a', 0x0302},    {0x00E3, 'a', 0x0303},
    {0x00E4, 'a', 0x0308},    {0x00E5, 'a', 0x030A},    {0x00E7, 'c', 0x0327},
    {0x00E8, 'e', 0x0300},    {0x00E9, 'e', 0x0301},    {0x00EA, 'e', 0x0302},
    {0x00EB, 'e', 0x0308},    {0x00EC, 'i', 0x0300},    {0x00ED, 'i', 0x0301},
    {0x00EE, 'i', 0x0302},    {0x00EF, 'i', 0x0308},    {0x00F1, 'n', 0x0303},
    {0x00F2, 'o', 0x0300},    {0x00F3, 'o', 0x0301},    {0x00F4, 'o', 0x0302},
    {0x00F5, 'o', 0x0303},    {0x00F6, 'o', 0x0308},    {0x00F9, 'u', 0x0300},
    {0x00FA, 'u', 0x0301},    {0x00FB, 'u', 0x0302},    {0x00FC, 'u', 0x0308},
    {0x00FD, 'y', 0x0301},    {0x00FF, 'y', 0x0308},    {0x0100, 'A', 0x0304},
    {0x0101, 'a', 0x0304},    {0x0102, 'A', 0x0306},    {0x0103, 'a', 0x0306},
    {0x0104, 'A', 0x0328},    {0x0105, 'a', 0x0328},    {0x0106, 'C', 0x0301},
    {0x0107, 'c', 0x0301},    {0x0108, 'C', 0x0302},    {0x0109, 'c', 0x0302},
    {0x010A, 'C', 0x0307},    {0x010B, 'c', 0x0307},    {0x010C, 'C', 0x030C},
    {0x010D, 'c', 0x030C},    {0x010E, 'D', 0x030C},    {0x010F, 'd', 0x030C},
    {0x0112, 'E', 0x0304},    {0x0113, 'e', 0x0304},    {0x0114, 'E', 0x0306},
    {0x0115, 'e', 0x0306},    {0x0116, 'E', 0x0307},    {0x0117, 'e', 0x0307},
    {0x0118, 'E', 0x0328},    {0x0119, 'e', 0x0328},    {0x011A, 'E', 0x030C},
    {0x011B, 'e', 0x030C},    {0x011C, 'G', 0x0302},    {0x011D, 'g', 0x0302},
    {0x011E, 'G', 0x0306},    {0x011F, 'g', 0x0306},    {0x0120, 'G', 0x0307},
    {0x0121, 'g', 0x0307},    {0x0122, 'G', 0x0327},    {0x0123, 'g', 0x0327},
    {0x0124, 'H', 0x0302},    {0x0125, 'h', 0x0302},    {0x0128, 'I', 0x0303},
    {0x0129, 'i', 0x0303},    {0x012A, 'I', 0x0304},    {0x012B, 'i', 0x0304},
    {0x012C, 'I', 0x0306},    {0x012D, 'i', 0x0306},    {0x012E, 'I', 0x0328},
    {0x012F, 'i', 0x0328},    {0x0130, 'I', 0x0307},    {0x0134, 'J', 0x0302},
    {0x0135, 'j', 0x0302},    {0x0136, 'K', 0x0327},    {0x0137, 'k', 0x0327},
    {0x0139, 'L', 0x0301},    {0x013A, 'l', 0x0301},    {0x013B, 'L', 0x0327},
    {0x013C, 'l', 0x0327},    {0x013D, 'L', 0x030C},    {0x013E, 'l', 0x030C},
    {0x0143, 'N', 0x0301},    {0x0144, 'n', 0x0301},    {0x0145, 'N', 0x0327},
    {0x0146, 'n', 0x0327},    {0x0147, 'N', 0x030C},    {0x0148, 'n', 0x030C},
    {0x014C, 'O', 0x0304},    {0x014D, 'o', 0x0304},    {0x014E, 'O', 0x0306},
    {0x014F, 'o', 0x0306},    {0x0150, 'O', 0x030B},    {0x0151, 'o', 0x030B},
    {0x0154, 'R', 0x0301},    {0x0155, 'r', 0x0301},    {0x0156, 'R', 0x0327},
    {0x0157, 'r', 0x0327},    {0x0158, 'R', 0x030C},    {0x0159, 'r', 0x030C},
    {0x015A, 'S', 0x0301},    {0x015B, 's', 0x0301},    {0x015C, 'S', 0x0302},
    {0x015D, 's', 0x0302},    {0x015E, 'S', 0x0327},    {0x015F, 's', 0x0327},
    {0x0160, 'S', 0x030C},    {0x0161, 's', 0x030C},    {0x0162, 'T', 0x0327},
    {0x0163, 't', 0x0327},    {0x0164, 'T', 0x030C},    {0x0165, 't', 0x030C},
    {0x0168, 'U', 0x0303},    {0x0169, 'u', 0x0303},    {0x016A, 'U', 0x0304},
    {0x016B, 'u', 0x0304},    {0x016C, 'U', 0x0306},    {0x016D, 'u', 0x0306},
    {0x016E, 'U', 0x030A},    {0x016F, 'u', 0x030A},    {0x0170, 'U', 0x030B},
    {0x0171, 'u', 0x030B},    {0x0172, 'U', 0x0328},    {0x0173, 'u', 0x0328},
    {0x0174, 'W', 0x0302},    {0x0175, 'w', 0x0302},    {0x0176, 'Y', 0x0302},
    {0x0177, 'y', 0x0302},    {0x0178, 'Y', 0x0308},    {0x0179, 'Z', 0x0301},
    {0x017A, 'z', 0x0301},    {0x017B, 'Z', 0x0307},    {0x017C, 'z', 0x0307},
    {0x017D, 'Z', 0x030C},    {0x017E, 'z', 0x030C},    {0x01A0, 'O', 0x031B},
    {0x01A1, 'o', 0x031B},    {0x01AF, 'U', 0x031B},    {0x01B0, 'u', 0x031B},
    {0x01CD, 'A', 0x030C},    {0x01CE, 'a', 0x030C},    {0x01CF, 'I', 0x030C},
    {0x01D0, 'i', 0x030C},    {0x01D1, 'O', 0x030C},    {0x01D2, 'o', 0x030C},
    {0x01D3, 'U', 0x030C},    {0x01D4, 'u', 0x030C},    {0x01D5, 'U', 0x0000},
    {0x01D6, 'u', 0x0000},    {0x01D7, 'U', 0x0000},    {0x01D8, 'u', 0x0000},
    {0x01D9, 'U', 0x0000},    {0x01DA, 'u', 0x0000},    {0x01DB, 'U', 0x0000},
    {0x01DC, 'u', 0x0000},    {0x01DE, 'A', 0x0000},    {0x01DF, 'a', 0x0000},
    {0x01E0, 'A', 0x0000},    {0x01E1, 'a', 0x0000},    {0x01E2, 0x00C6, 0x0304},
    {0x01E3, 0x00E6, 0x0304}, {0x01E6, 'G', 0x030C},    {0x01E7, 'g', 0x030C},
    {0x01E8, 'K', 0x030C},    {0x01E9, 'k', 0x030C},    {0x01EA, 'O', 0x0328},
    {0x01EB, 'o', 0x0328},    {0x01EC, 'O', 0x0000},    {0x01ED, 'o', 0x0000},
    {0x01F0, 'j', 0x030C},    {0x01F4, 'G', 0x0301},    {0x01F5, 'g', 0x0301},
    {0x01F8, 'N', 0x0300},    {0x01F9, 'n', 0x0300},    {0x01FA, 'A', 0x0000},
    {0x01FB, 'a', 0x0000},    {0x01FC, 0x00C6, 0x0301}, {0x01FD, 0x00E6, 0x0301},
    {0x01FE, 'O', 0x0301},    {0x01FF, 'o', 0x0301},    {0x0200, 'A', 0x030F},
    {0x0201, 'a', 0x030F},    {0x0202, 'A', 0x0311},    {0x0203, 'a', 0x0311},
    {0x0204, 'E', 0x030F},    {0x0205, 'e', 0x030F},    {0x0206, 'E', 0x0311},
    {0x0207, 'e', 0x0311},    {0x0208, 'I', 0x030F},    {0x0209, 'i', 0x030F},
    {0x020A, 'I', 0x0311},    {0x020B, 'i', 0x0311},    {0x020C, 'O', 0x030F},
    {0x020D, 'o', 0x030F},    {0x020E, 'O', 0x0311},    {0x020F, 'o', 0x0311},
    {0x0210, 'R', 0x030F},    {0x0211, 'r', 0x030F},    {0x0212, 'R', 0x0311},
    {0x0213, 'r', 0x0311},    {0x0214, 'U', 0x030F},    {0x0215, 'u', 0x030F},
    {0x0216, 'U', 0x0311},    {0x0217, 'u', 0x0311},    {0x0218, 'S', 0x0326},
    {0x0219, 's', 0x0326},    {0x021A, 'T', 0x0326},    {0x021B, 't', 0x0326},
    {0x021E, 'H', 0x030C},    {0x021F, 'h', 0x030C},    {0x0226, 'A', 0x0307},
    {0x0227, 'a', 0x0307},    {0x0228, 'E', 0x0327},    {0x0229, 'e', 0x0327},
    {0x022A, 'O', 0x0000},    {0x022B, 'o', 0x0000},    {0x022C, 'O', 0x0000},
    {0x022D, 'o', 0x0000},    {0x022E, 'O', 0x0307},    {0x022F, 'o', 0x0307},
    {0x0230, 'O', 0x0000},    {0x0231, 'o', 0x0000},    {0x0232, 'Y', 0x0304},
    {0x0233, 'y', 0x0304},    {0x1E00, 'A', 0x0325},    {0x1E01, 'a', 0x0325},
    {0x1E02, 'B', 0x0307},    {0x1E03, 'b', 0x0307},    {0x1E04, 'B', 0x0323},
    {0x1E05, 'b', 0x0323},    {0x1E06, 'B', 0x0331},    {0x1E07, 'b', 0x0331},
    {0x1E08, 'C', 0x0000},    {0x1E09, 'c', 0x0000},    {0x1E0A, 'D', 0x0307},
    {0x1E0B, 'd', 0x0307},    {0x1E0C, 'D', 0x0323},    {0x1E0D, 'd', 0x0323},
    {0x1E0E, 'D', 0x0331},    {0x1E0F, 'd', 0x0331},    {0x1E10, 'D', 0x0327},
    {0x1E11, 'd', 0x0327},    {0x1E12, 'D', 0x032D},    {0x1E13, 'd', 0x032D},
    {0x1E14, 'E', 0x0000},    {0x1E15, 'e', 0x0000},    {0x1E16, 'E', 0x0000},
    {0x1E17, 'e', 0x0000},    {0x1E18, 'E', 0x032D},    {0x1E19, 'e', 0x032D},
    {0x1E1A, 'E', 0x0330},    {0x1E1B, 'e', 0x0330},    {0x1E1C, 'E', 0x0000},
    {0x1E1D, 'e', 0x0000},    {0x1E1E, 'F', 0x0307},    {0x1E1F, 'f', 0x0307},
    {0x1E20, 'G', 0x0304},    {0x1E21, 'g', 0x0304},    {0x1E22, 'H', 0x0307},
    {0x1E23, 'h', 0x0307},    {0x1E24, 'H', 0x0323},    {0x1E25, 'h', 0x0323},
    {0x1E26, 'H', 0x0308},    {0x1E27, 'h', 0x0308},    {0x1E28, 'H', 0x0327},
    {0x1E29, 'h', 0x0327},    {0x1E2A, 'H', 0x032E},    {0x1E2B, 'h', 0x032E},
    {0x1E2C, 'I', 0x0330},    {0x1E2D, 'i', 0x0330},    {0x1E2E, 'I', 0x0000},
    {0x1E2F, 'i', 0x0000},    {0x1E30, 'K', 0x0301},    {0x1E31, 'k', 0x0301},
    {0x1E32, 'K', 0x0323},    {0x1E33, 'k', 0x0323},    {0x1E34, 'K', 0x0331},
    {0x1E35, 'k', 0x0331},    {0x1E36, 'L', 0x0323},    {0x1E37, 'l', 0x0323},
    {0x1E38, 'L', 0x0000},    {0x1E39, 'l', 0x0000},    {0x1E3A, 'L', 0x0331},
    {0x1E3B, 'l', 0x0331},    {0x1E3C, 'L', 0x032D},    {0x1E3D, 'l', 0x032D},
    {0x1E3E, 'M', 0x0301},    {0x1E3F, 'm', 0x0301},    {0x1E40, 'M', 0x0307},
    {0x1E41, 'm', 0x0307},    {0x1E42, 'M', 0x0323},    {0x1E43, 'm', 0x0323},
    {0x1E44, 'N', 0x0307},    {0x1E45, 'n', 0x0307},    {0x1E46, 'N', 0x0323},
    {0x1E47, 'n', 0x0323},    {0x1E48, 'N', 0x0331},    {0x1E49, 'n', 0x0331},
    {0x1E4A, 'N', 0x032D},    {0x1E4B, 'n', 0x032D},    {0x1E4C, 'O', 0x0000},
    {0x1E4D, 'o', 0x0000},    {0x1E4E, 'O', 0x0000},    {0x1E4F, 'o', 0x0000},
    {0x1E50, 'O', 0x0000},    {0x1E51, 'o', 0x0000},    {0x1E52, 'O', 0x0000},
    {0x1E53, 'o', 0x0000},    {0x1E54, 'P', 0x0301},    {0x1E55, 'p', 0x0301},
    {0x1E56, 'P', 0x0307},    {0x1E57, 'p', 0x0307},    {0x1E58, 'R', 0x0307},
    {0x1E59, 'r', 0x0307},    {0x1E5A, 'R', 0x0323},    {0x1E5B, 'r', 0x0323},
    {0x1E5C, 'R', 0x0000},    {0x1E5D, 'r', 0x0000},    {0x1E5E, 'R', 0x0331},
    {0x1E5F, 'r', 0x0331},    {0x1E60, 'S', 0x0307},    {0x1E61, 's', 0x0307},
    {0x1E62, 'S', 0x0323},    {0x1E63, 's', 0x0323},    {0x1E64, 'S', 0x0000},
    {0x1E65, 's', 0x0000},    {0x1E66, 'S', 0x0000},    {0x1E67, 's', 0x0000},
    {0x1E68, 'S', 0x0000},    {0x1E69, 's', 0x0000},    {0x1E6A, 'T', 0x0307},
    {0x1E6B, 't', 0x0307},    {0x1E6C, 'T', 0x0323},    {0x1E6D, 't', 0x0323},
    {0x1E6E, 'T', 0x0331},    {0x1E6F, 't', 0x0331},    {0x1E70, 'T', 0x032D},
    {0x1E71, 't', 0x032D},    {0x1E72, 'U', 0x0324},    {0x1E73, 'u', 0x0324},
    {0x1E74, 'U', 0x0330},    {0x1E75, 'u', 0x0330},    {0x1E76, 'U', 0x032D},
    {0x1E77, 'u', 0x032D},    {0x1E78, 'U', 0x0000},    {0x1E79, 'u', 0x0000},
    {0x1E7A, 'U', 0x0000},    {0x1E7B, 'u', 0x0000},    {0x1E7C, 'V', 0x0303},
    {0x1E7D, 'v', 0x0303},    {0x1E7E, 'V', 0x0323},    {0x1E7F, 'v', 0x0323},
    {0x1E80, 'W', 0x0300},    {0x1E81, 'w', 0x0300},    {0x1E82, 'W', 0x0301},
    {0x1E83, 'w', 0x0301},    {0x1E84, 'W', 0x0308},    {0x1E85, 'w', 0x0308},
    {0x1E86, 'W', 0x0307},    {0x1E87, 'w', 0x0307},    {0x1E88, 'W', 0x0323},
    {0x1E89, 'w', 0x0323},    {0x1E8A, 'X', 0x0307},    {0x1E8B, 'x', 0x0307},
    {0x1E8C, 'X', 0x0308},    {0x1E8D, 'x', 0x0308},    {0x1E8E, 'Y', 0x0307},
    {0x1E8F, 'y', 0x0307},    {0x1E90, 'Z', 0x0302},    {0x1E91, 'z', 0x0302},
    {0x1E92, 'Z', 0x0323},    {0x1E93, 'z', 0x0323},    {0x1E94, 'Z', 0x0331},
    {0x1E95, 'z', 0x0331},    {0x1E96, 'h', 0x0331},    {0x1E97, 't', 0x0308},
    {0x1E98, 'w', 0x030A},    {0x1E99, 'y', 0x030A},    {0x1E9B, 's', 0x0307},
    {0x1EA0, 'A', 0x0323},    {0x1EA1, 'a', 0x0323},    {0x1EA2, 'A', 0x0309},
    {0x1EA3, 'a', 0x0309},    {0x1EA4, 'A', 0x0000},    {0x1EA5, 'a', 0x0000},
    {0x1EA6, 'A', 0x0000},    {0x1EA7, 'a', 0x0000},    {0x1EA8, 'A', 0x0000},
    {0x1EA9, 'a', 0x0000},    {0x1EAA, 'A', 0x0000},    {0x1EAB, 'a', 0x0000},
    {0x1EAC, 'A', 0x0000},    {0x1EAD, 'a', 0x0000},    {0x1EAE, 'A', 0x0000},
    {0x1EAF, 'a', 0x0000},    {0x1EB0, 'A', 0x0000},    {0x1EB1, 'a', 0x0000},
    {0x1EB2, 'A', 0x0000},    {0x1EB3, 'a', 0x0000},    {0x1EB4, 'A', 0x0000},
    {0x1EB5, 'a', 0x0000},    {0x1EB6, 'A', 0x0000},    {0x1EB7, 'a', 0x0000},
    {0x1EB8, 'E', 0x0323},    {0x1EB9, 'e', 0x0323},    {0x1EBA, 'E', 0x0309},
    {0x1EBB, 'e', 0x0309},    {0x1EBC, 'E', 0x0303},    {0x1EBD, 'e', 0x0303},
    {0x1EBE, 'E', 0x0000},    {0x1EBF, 'e', 0x0000},    {0x1EC0, 'E', 0x0000},
    {0x1EC1, 'e', 0x0000},    {0x1EC2, 'E', 0x0000},    {0x1EC3, 'e', 0x0000},
    {0x1EC4, 'E', 0x0000},    {0x1EC5, 'e', 0x0000},    {0x1EC6, 'E', 0x0000},
    {0x1EC7, 'e', 0x0000},    {0x1EC8, 'I', 0x0309},    {0x1EC9, 'i', 0x0309},
    {0x1ECA, 'I', 0x0323},    {0x1ECB, 'i', 0x0323},    {0x1ECC, 'O', 0x0323},
    {0x1ECD, 'o', 0x0323},    {0x1ECE, 'O', 0x0309},    {0x1ECF, 'o', 0x0309},
    {0x1ED0, 'O', 0x0000},    {0x1ED1, 'o', 0x0000},    {0x1ED2, 'O', 0x0000},
    {0x1ED3, 'o', 0x0000},    {0x1ED4, 'O', 0x0000},    {0x1ED5, 'o', 0x0000},
    {0x1ED6, 'O', 0x0000},    {0x1ED7, 'o', 0x0000},    {0x1ED8, 'O', 0x0000},
    {0x1ED9, 'o', 0x0000},    {0x1EDA, 'O', 0x0000},    {0x1EDB, 'o', 0x0000},
    {0x1EDC, 'O', 0x0000},    {0x1EDD, 'o', 0x0000},    {0x1EDE, 'O', 0x0000},
    {0x1EDF, 'o', 0x0000},    {0x1EE0, 'O', 0x0000},    {0x1EE1, 'o', 0x0000},
    {0x1EE2, 'O', 0x0000},    {0x1EE3, 'o', 0x0000},    {0x1EE4, 'U', 0x0323},
    {0x1EE5, 'u', 0x0323},    {0x1EE6, 'U', 0x0309},    {0x1EE7, 'u', 0x0309},
    {0x1EE8, 'U', 0x0000},    {0x1EE9, 'u', 0x0000},    {0x1EEA, 'U', 0x0000},
    {0x1EEB, 'u', 0x0000},    {0x1EEC, 'U', 0x0000},    {0x1EED, 'u', 0x0000},
    {0x1EEE, 'U', 0x0000},    {0x1EEF, 'u', 0x0000},    {0x1EF0, 'U', 0x0000},
    {0x1EF1, 'u', 0x0000},    {0x1EF2, 'Y', 0x0300},    {0x1EF3, 'y', 0x0300},
    {0x1EF4, 'Y', 0x0323},    {0x1EF5, 'y', 0x0323},    {0x1EF6, 'Y', 0x0309},
    {0x1EF7, 'y', 0x0309},    {0x1EF8, 'Y', 0x0303},    {0x1EF9, 'y', 0x0303},
});
static_assert(std::is_sorted(letters.begin(), letters.end(),
                             [](const Letter& a, const Letter& b) { return a.letter < b.letter; }),
              "sorted by letter, for the search");

constexpr std::uint8_t tab = 0x09;
constexpr std::size_t tabStop = 8;

bool isCombiningMark(char32_t character) {
    return character >= 0x0300 && character <= 0x036F;
}

bool isAsciiLetter(char32_t character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

const Transliteration* transliterationOf(char32_t character) {
    auto found = std::lower_bound(
        transliterations.begin(), transliterations.end(), character,
        [](const Transliteration& entry, char32_t c) { return entry.character < c; });
    return found != transliterations.end() && found->character == character ? &*found : nullptr;
}

static_assert(std::is_sorted(compatibilityForms.begin(), compatibilityForms.end(),
                             [](const CompatibilityForm& a, const CompatibilityForm& b) {
                                 return a.character < b.character;
                             }),
              "sorted by character, for the search");

const CompatibilityForm* compatibilityFormOf(char32_t character) {
    auto found = std::lower_bound(
        compatibilityForms.begin(), compatibilityForms.end(), character,
        [](const CompatibilityForm& entry, char32_t c) { return entry.character < c; });
    return found != compatibilityForms.end() && found->character == character ? &*found : nullptr;
}

const Letter* letterOf(char32_t character) {
    auto found = std::lower_bound(letters.begin(), letters.end(), character,
                                  [](const Letter& entry, char32_t c) { return entry.letter < c; });
    return found != letters.end() && found->letter == character ? &*found : nullptr;
}

// The byte of a character that code page 437 shows outside its control
// bytes, or -1.
int printableByteOf(char32_t character) {
    int byte = byteOfGlyph(character);
    return byte >= 0 && !isControlByte(static_cast<std::uint8_t>(byte)) && byte != 0xFF ? byte : -1;
}

class LineWriter {
  public:
    LineWriter(ConvertedLine& line, Tabs tabs) : line_(line), tabs_(tabs) {}

    void put(std::uint8_t byte) { line_.bytes.push_back(static_cast<char>(byte)); }
    void put(const char* text) { line_.bytes += text; }
    void putTab() {
        if (tabs_ == Tabs::keep) {
            put(tab);
            return;
        }
        do {
            put(' ');
        } while (line_.bytes.size() % tabStop != 0);
    }
    bool fail(LineFault fault, char32_t character) {
        line_.fault = fault;
        line_.character = character;
        return false;
    }

    // A character without marks.
    bool character(char32_t c) {
        if (c == tab) {
            putTab();
            return true;
        }
        if (isControlCharacter(c)) {
            return fail(LineFault::controlCharacter, c);
        }
        if (c < 0x7F) {
            put(static_cast<std::uint8_t>(c));
            return true;
        }
        if (const Transliteration* rule = transliterationOf(c)) {
            put(rule->text);
            return true;
        }
        if (const CompatibilityForm* form = compatibilityFormOf(c)) {
            put(form->text);
            return true;
        }
        int byte = byteOfGlyph(c);
        if (byte > 0 && byte < 0x20) {
            return fail(LineFault::controlGlyph, c);
        }
        if (byte >= 0x80 && byte != 0xFF) {
            put(static_cast<std::uint8_t>(byte));
            return true;
        }
        if (const Letter* letter = letterOf(c)) {
            return character(letter->base);
        }
        return fail(byte == 0x7F ? LineFault::controlGlyph : LineFault::unmappable, c);
    }

    // A character followed by `marks` combining marks, the first `mark`.
    bool marked(char32_t c, std::size_t marks, char32_t mark) {
        if (isAsciiLetter(c)) {
            if (marks == 1) {
                auto both = std::find_if(letters.begin(), letters.end(), [&](const Letter& l) {
                    return l.base == c && l.mark == mark;
                });
                if (both != letters.end() && printableByteOf(both->letter) >= 0x80) {
                    put(static_cast<std::uint8_t>(printableByteOf(both->letter)));
                    return true;
                }
            }
            put(static_cast<std::uint8_t>(c));
            return true;
        }
        // A letter with marks of its own and more: never one code page 437
        // has, so its base letter. Anything else keeps no mark.
        if (const Letter* letter = letterOf(c)) {
            return character(letter->base);
        }
        return character(c);
    }

  private:
    ConvertedLine& line_;
    Tabs tabs_;
};

void dropTrailingBlanks(std::string& bytes) {
    std::size_t end = bytes.find_last_not_of(" \t");
    bytes.erase(end == std::string::npos ? 0 : end + 1);
}

// Code page 437 input is written as it is, but for its control bytes and the
// no-break space.
void convertCodePage437(std::span<const std::uint8_t> line, LineWriter& out) {
    for (std::uint8_t byte : line) {
        if (byte == tab) {
            out.putTab();
        } else if (isControlByte(byte)) {
            out.fail(LineFault::controlCharacter, byte);
            return;
        } else {
            out.put(byte == 0xFF ? std::uint8_t{' '} : byte);
        }
    }
}

// Text of an 8-bit code page: ASCII below 0x80, the code page's table above.
void convertEightBit(std::span<const std::uint8_t> line,
                     const std::array<std::uint16_t, 128>& upper, LineWriter& out) {
    for (std::uint8_t byte : line) {
        char32_t c = byte < upperHalf ? byte : upper[byte - upperHalf];
        if (c == 0 && byte != 0) {
            out.fail(LineFault::undefinedByte, byte);
            return;
        }
        if (!out.character(c)) {
            return;
        }
    }
}

void convertUtf8(std::span<const std::uint8_t> line, LineWriter& out) {
    for (std::size_t at = 0; at < line.size();) {
        Utf8Character base = decodeUtf8(line.subspan(at));
        if (base.length == 0) {
            out.fail(LineFault::notUtf8, line[at]);
            return;
        }
        at += base.length;
        // The marks that follow join it; marks with nothing before them
        // are dropped.
        std::size_t marks = 0;
        char32_t firstMark = 0;
        while (at < line.size()) {
            Utf8Character next = decodeUtf8(line.subspan(at));
            if (next.length == 0 || !isCombiningMark(next.codePoint)) {
                break;
            }
            firstMark = marks++ == 0 ? next.codePoint : firstMark;
            at += next.length;
        }
        if (isCombiningMark(base.codePoint)) {
            continue;
        }
        bool written = marks == 0 ? out.character(base.codePoint)
                                  : out.marked(base.codePoint, marks, firstMark);
        if (!written) {
            return;
        }
    }
}

} // namespace

std::string expandTabs(std::string_view line) {
    if (line.find(static_cast<char>(tab)) == std::string_view::npos) {
        return std::string(line);
    }
    std::string expanded;
    for (char c : line) {
        if (c != static_cast<char>(tab)) {
            expanded += c;
            continue;
        }
        do {
            expanded += ' ';
        } while (expanded.size() % tabStop != 0);
    }
    return expanded;
}

ConvertedLine convertLine(std::span<const std::uint8_t> line, TextEncoding encoding, Tabs tabs) {
    ConvertedLine converted;
    // Printable ASCII is itself in every encoding: copied at once, up to the
    // byte before the first other one, since a combining mark joins the
    // letter before it.
    std::size_t plain = 0;
    while (plain < line.size() && line[plain] >= 0x20 && line[plain] < 0x7F) {
        ++plain;
    }
    if (plain != 0 && plain < line.size()) {
        --plain;
    }
    converted.bytes.assign(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(plain));
    line = line.subspan(plain);
    LineWriter out(converted, tabs);
    switch (encoding) {
    case TextEncoding::codePage437:
        convertCodePage437(line, out);
        break;
    case TextEncoding::codePage850:
        convertEightBit(line, codePage850Upper, out);
        break;
    case TextEncoding::codePage852:
        convertEightBit(line, codePage852Upper, out);
        break;
    case TextEncoding::windows1252:
        convertEightBit(line, windows1252Upper, out);
        break;
    case TextEncoding::latin1:
        convertEightBit(line, latin1Upper, out);
        break;
    case TextEncoding::latin2:
        convertEightBit(line, latin2Upper, out);
        break;
    case TextEncoding::latin9:
        convertEightBit(line, latin9Upper, out);
        break;
    case TextEncoding::latin3:
        convertEightBit(line, latin3Upper, out);
        break;
    case TextEncoding::utf8:
    case TextEncoding::utf16: // made into UTF-8 as it is read
        convertUtf8(line, out);
        break;
    }
    dropTrailingBlanks(converted.bytes);
    return converted;
}
