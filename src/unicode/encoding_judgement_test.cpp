#include "unicode/encoding_judgement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Judged {
    const char* language;
    const char* writtenIn; // Python's codec that made the bytes
    std::string text;
    TextEncoding judged;
};

// Real words, encoded once by Python's codecs. Text that Windows-1252 and
// Latin-1 write alike is named latin1, which reads it the same; code page
// 437's box drawing, one half, units and letters stay code page 437.
const Judged cases[] = {
    {"German", "utf-8", "Sysops \xE2\x80\x9EPullover\xE2\x80\x9C \xE2\x80\x93 immer?",
     TextEncoding::utf8},
    {"German", "cp1252", "Sysops \x84Pullover\x93 \x96 immer?", TextEncoding::windows1252},
    {"German", "utf-8",
     "Gr\xC3\xBC\xC3\x9F"
     "e aus K\xC3\xB6ln, sch\xC3\xB6ne Stra\xC3\x9F"
     "e.",
     TextEncoding::utf8},
    {"German", "latin_1",
     "Gr\xFC\xDF"
     "e aus K\xF6ln, sch\xF6ne Stra\xDF"
     "e.",
     TextEncoding::latin1},
    {"German", "cp437",
     "Gr\x81\xE1"
     "e aus K\x94ln, sch\x94ne Stra\xE1"
     "e.",
     TextEncoding::codePage437},
    {"German", "cp1252",
     "Das kostet 5 \x80 pro St\xFC"
     "ck",
     TextEncoding::windows1252},
    {"French", "utf-8",
     "Caf\xC3\xA9 cr\xC3\xA8me, d\xC3\xA9j\xC3\xA0 vu \xC3\xA0 l\xE2\x80\x99h\xC3\xB4tel",
     TextEncoding::utf8},
    {"French", "cp1252", "Caf\xE9 cr\xE8me, d\xE9j\xE0 vu \xE0 l\x92h\xF4tel",
     TextEncoding::windows1252},
    {"French", "latin_1", "Caf\xE9 cr\xE8me, d\xE9j\xE0 vu \xE0 l'h\xF4tel", TextEncoding::latin1},
    {"French", "cp437", "Caf\x82 cr\x8Ame, d\x82j\x85 vu \x85 l'h\x93tel",
     TextEncoding::codePage437},
    {"Spanish", "utf-8",
     "\xC2\xBF"
     "D\xC3\xB3nde est\xC3\xA1 el ni\xC3\xB1o? \xC2\xA1Ma\xC3\xB1"
     "ana!",
     TextEncoding::utf8},
    {"Spanish", "latin_1",
     "\xBF"
     "D\xF3nde est\xE1 el ni\xF1o? \xA1Ma\xF1"
     "ana!",
     TextEncoding::latin1},
    {"Spanish", "cp437",
     "\xA8"
     "D\xA2nde est\xA0 el ni\xA4o? \xADMa\xA4"
     "ana!",
     TextEncoding::codePage437},
    {"Polish", "utf-8",
     "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84",
     TextEncoding::utf8},
    {"Polish", "iso8859_2", "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1", TextEncoding::latin2},
    {"Czech", "utf-8",
     "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88 "
     "\xC3\xBAp\xC4\x9Bl \xC4\x8F\xC3\xA1"
     "belsk\xC3\xA9 \xC3\xB3"
     "dy",
     TextEncoding::utf8},
    {"Czech", "iso8859_2",
     "P\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1"
     "belsk\xE9 \xF3"
     "dy",
     TextEncoding::latin2},
    // Esperanto's letters are bytes that Latin-1 and Latin-2 write letters
    // with too: Latin-3 only where every byte beyond ASCII is one of them.
    {"Esperanto", "iso8859_3",
     "\xC6u vi scias, ke \xF8i kaj \xFEi man\xF8"
     "as anka\xFD \xE6"
     "e la \xB6oro \xBC"
     "a\xFD"
     "de?",
     TextEncoding::latin3},
    {"Esperanto", "iso8859_3",
     "Al mono kaj forto humili\xF8"
     "as la sorto",
     TextEncoding::latin3},
    {"Esperanto", "iso8859_3", "Al la bu\xFEo de \"oni\" neniu povas ordoni", TextEncoding::latin3},
    {"Esperanto", "iso8859_3",
     "Al \xE6iu sia propra estas \xE6"
     "arma kaj kara",
     TextEncoding::latin3},
    {"Esperanto", "iso8859_3", "E\xE6 pinglo povas koron trapiki", TextEncoding::latin3},
    {"Esperanto", "iso8859_3", "A\xFD festo, a\xFD fasto", TextEncoding::latin3},
    {"Esperanto", "iso8859_3", "Anka\xFD mi", TextEncoding::latin3},
    {"Danish", "latin_1",
     "S\xF8ren Kierkegaard p\xE5 K\xF8"
     "benhavn",
     TextEncoding::latin1},
    {"CodePage437", "cp437", "\xC9\xCD\xCD\xBB \xAB Preis f\x81r M\x81ller \xBA",
     TextEncoding::codePage437},
    {"CodePage437", "cp437",
     "20\xF8"
     "C, 5\xE6m, 3 m\xFD, \xF1"
     "1",
     TextEncoding::codePage437},
    // Its units where it sets them: the numero sign, a unit after an
    // amount, a square of a variable, a bullet.
    {"CodePage437", "cp437", "Setup \xB3 n\xF8 5 \xAB, N\xF8 6, 10 \xE6s, a\xFD + b\xFD = c\xFD",
     TextEncoding::codePage437},
    {"CodePage437", "cp437", "\xFE item, \xFE zwei, 3 km\xFD", TextEncoding::codePage437},
    {"CodePage437", "cp437", "\xB2\xB1\xB0 \xDA\xC4\xC4\xBF \xB3Hi\xB3 \xC0\xC4\xC4\xD9",
     TextEncoding::codePage437},
    // Code page 437 art beside its words, and its accented letters
    // at the start of words and after them.
    {"CodePage437", "cp437",
     "\xBA"
     "Hallo\xBA \xB3"
     "Welt\xB3",
     TextEncoding::codePage437},
    {"CodePage437", "cp437", "\x84rgern, sch\x94n, \x84hnlich", TextEncoding::codePage437},
    {"CodePage437", "cp437", "Citt\x85 \x85 Roma, voil\x85", TextEncoding::codePage437},
};

TEST(EncodingJudgement, RealWordsInEachEncoding) {
    for (const Judged& c : cases) {
        std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.text.data()),
                                            c.text.size());
        EXPECT_EQ(judgedEncoding(bytes), c.judged) << c.language << " in " << c.writtenIn;
    }
}

} // namespace
