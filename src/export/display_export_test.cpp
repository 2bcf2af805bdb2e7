#include "export/display_export.h"
#include "export/sauce.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The format of that name, which the table has.
const ExportFormat& format(const char* name) {
    const ExportFormat* found = exportFormatNamed(name);
    EXPECT_NE(found, nullptr) << name;
    return found != nullptr ? *found : exportFormats()[0];
}

std::string exported(const std::string& text, const char* formatName) {
    std::vector<std::uint8_t> out = exportDisplayFile(bytesOf(text), format(formatName)).bytes;
    return {out.begin(), out.end()};
}

std::string ansiOf(const std::string& text) {
    return exported(text, "ansi");
}

TEST(AnsiArt, CodesBecomeSequencesAndTextStays) {
    EXPECT_EQ(ansiOf("@CLS@@07@ \r\n"), "\x1b[H\x1b[2J\x1b[0;37;40m \r\n\x1b[0m");
    EXPECT_EQ(ansiOf(" @PAUSE@@07@\r\n"), " \x1b[0;37;40m\r\n\x1b[0m");
    EXPECT_EQ(ansiOf("a@b @0G@\n"), "a@b @0G@\n\x1b[0m");
}

TEST(AnsiArt, AttributesInTheTerminalsColourOrder) {
    struct Case {
        TextAttribute attribute;
        const char* sequence;
    };
    const Case cases[] = {
        {0x07, "\x1b[0;37;40m"},     {0x0B, "\x1b[0;1;36;40m"}, {0x09, "\x1b[0;1;34;40m"},
        {0x0C, "\x1b[0;1;31;40m"},   {0x1F, "\x1b[0;1;37;44m"}, {0x64, "\x1b[0;31;43m"},
        {0xCE, "\x1b[0;1;33;41;5m"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> sequence = ansiArtAttribute(c.attribute);
        EXPECT_EQ(std::string(sequence.begin(), sequence.end()), c.sequence)
            << static_cast<int>(c.attribute);
    }
}

struct ExportCase {
    const char* format;
    std::string file;
    std::string written;
};

// The codes of each format, and the bytes of the text that would start one
// or that a terminal acts on.
TEST(Export, EachFormatsCodesAndTheTextThatWouldStartOne) {
    const ExportCase cases[] = {
        {"pcboard", "@CLS@@07@ \r\n@PAUSE@", "@CLS@@X07 \r\n@PAUSE@@X07"},
        {"pcboard", "@1f@x@CE@y", "@X1Fx@XCEy@X07"},
        // An "@" of the text gets a code that changes nothing behind it, so
        // that "@USER@" or "@X1F" of a quip is never a code.
        {"pcboard", "@1E@@USER@ @X1F", "@X1E@@X1EUSER@@X1E @@X1EX1F@X07"},
        {"pcboard", "a@b", "a@@X07b@X07"},
        {"pipe", "@CLS@@PAUSE@", "|CL|PA|07|16"},
        {"pipe", "@1F@x@CE@y@80@z", "|15|17x|14|28y|00|24z|07|16"},
        {"pipe", "@1E@a|01|CL", "|14|17a||1401||14CL|07|16"},
        {"ctrl-a", "@CLS@@PAUSE@", "\x01L\x01P\x01N"},
        {"ctrl-a", "@1F@x",
         "\x01N\x01W\x01H\x01"
         "4x\x01N"},
        {"ctrl-a", "@CE@y@70@z",
         "\x01N\x01Y\x01H\x01"
         "1\x01Iy\x01N\x01K\x01"
         "7z\x01N"},
        // No Ctrl-A code shows a Ctrl-A.
        {"ctrl-a",
         "a\x01"
         "Lb",
         "a\xFELb\x01N"},
        {"utf8", "@CLS@\xDB\x82\x01 \x1b[2J\x07\r\n", "\x1b[H\x1b[2J█é☺ ←[2J•\r\n\x1b[0m"},
        {"utf8", "@PAUSE@\x00\xFF"s, " \u00A0\x1b[0m"},
        // The bytes that a caller's terminal acts on take their cells as a
        // blank (NUL) or a small square; the other controls stay glyphs.
        {"ansi", "a\x1b[5m\x07\x08\x09\x0C\x1A\x01\x7F"s + '\0',
         "a\xFE[5m\xFE\xFE\xFE\xFE\xFE\x01\x7F \x1b[0m"},
        {"pipe", "\x1b\x01@", "\xFE\x01@|07|16"},
        {"pcboard", "|\x01\x1b", "|\x01\xFE@X07"},
        // A malformed code is text in every format, as on the board.
        {"pcboard", "@0G@", "@@X070G@@X07@X07"},
    };
    for (const ExportCase& c : cases) {
        EXPECT_EQ(exported(c.file, c.format), c.written) << c.file;
    }
}

TEST(Export, FormatsByNameInAnyCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"ansi", "ansi"}, {"PCBoard", "pcboard"}, {"pipe", "pipe"}, {"CTRL-A", "ctrl-a"},
        {"utf8", "utf8"}, {"utf-8", nullptr},     {"ans", nullptr}, {"", nullptr},
    };
    for (const auto& [name, found] : cases) {
        const ExportFormat* format = exportFormatNamed(name);
        EXPECT_EQ(std::string(format != nullptr ? format->name : "(none)"),
                  found != nullptr ? found : "(none)")
            << name;
    }
    // In the table's order, these first; a format added after them is listed
    // too.
    EXPECT_TRUE(exportFormatNames().starts_with("ansi, pcboard, pipe, ctrl-a, utf8"))
        << exportFormatNames();
    EXPECT_EQ(format("ansi").sauceFileType, sauceAnsi);
    EXPECT_EQ(format("pcboard").sauceFileType, saucePcboard);
    for (const char* name : {"pipe", "ctrl-a", "utf8"}) {
        EXPECT_EQ(format(name).sauceFileType, 0);
    }
}

// The rows of the picture, as SAUCE gives them: up to the lowest row drawn,
// the tallest screen between clears.
TEST(Export, RowsDrawn) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"@CLS@@07@", 0},
        {"x", 1},
        {"x\r\n\r\n", 1},
        {"\r\n\r\nx\r\n", 3},
        {"a\nb\nc", 3},
        {std::string(80, 'x') + "\r\ny", 3}, // the 80th column wraps
        {std::string(81, 'x'), 2},
        {"a\r\nb\r\nc\r\n@CLS@d", 3},
        {"a@CLS@b\r\nc\r\nd\r\n@CLS@e", 3},
        {std::string(200, '\n') + "x", 201},
    };
    for (const auto& [file, rows] : cases) {
        EXPECT_EQ(exportDisplayFile(bytesOf(file), format("ansi")).rows, rows) << file;
    }
}

// The record as the ANSI scene reads it, field by field at its offsets.
TEST(Sauce, TheRecordByteByByte) {
    std::vector<std::uint8_t> file = {'a', 'b', 'c'};
    appendSauceRecord(file, saucePcboard, 0x1234, CalendarDate{2026, 3, 9});
    ASSERT_EQ(file.size(), 3 + 1 + sauceRecordSize);
    EXPECT_EQ(file[3], 0x1A);
    std::string record(file.begin() + 4, file.end());
    EXPECT_EQ(record.substr(0, 7), "SAUCE00");
    EXPECT_EQ(record.substr(7, 35), "The quip of the day                ");
    EXPECT_EQ(record.substr(42, 20), "quipz-view          ");
    EXPECT_EQ(record.substr(62, 20), "quipz               ");
    EXPECT_EQ(record.substr(82, 8), "20260309");
    EXPECT_EQ(record.substr(90, 4), std::string("\x03\0\0\0", 4)); // FileSize
    EXPECT_EQ(record[94], 1);                                      // DataType
    EXPECT_EQ(record[95], 4);                                      // FileType
    EXPECT_EQ(record.substr(96, 2), std::string("\x50\0", 2));     // TInfo1
    EXPECT_EQ(record.substr(98, 2), "\x34\x12");                   // TInfo2
    EXPECT_EQ(record.substr(100, 5), std::string(5, '\0'));        // TInfo3-4, comments
    EXPECT_EQ(record[105], 0);                                     // TFlags
    EXPECT_EQ(record.substr(106), "IBM VGA" + std::string(15, '\0'));

    std::vector<std::uint8_t> tall;
    appendSauceRecord(tall, sauceAnsi, 70000, CalendarDate{1, 1, 1});
    EXPECT_EQ(std::string(tall.begin() + 1 + 82, tall.begin() + 1 + 90), "00010101");
    EXPECT_EQ(tall[1 + 98], 0xFF);
    EXPECT_EQ(tall[1 + 99], 0xFF);
}

TEST(Sauce, TheDateOfSourceDateEpoch) {
    struct Case {
        const char* seconds;
        bool valid;
        unsigned year, month, day;
    };
    const Case cases[] = {
        {"0", true, 1970, 1, 1},
        {"1772409599", true, 2026, 3, 1}, // the last second of the day, in UTC
        {"1772409600", true, 2026, 3, 2},
        {"951782400", true, 2000, 2, 29},
        {"951868800", true, 2000, 3, 1},
        // 2100 is no leap year; and past 3000, where some C libraries stop.
        {"4107542399", true, 2100, 2, 28},
        {"4107542400", true, 2100, 3, 1},
        {"32535216000", true, 3001, 1, 1},
        {"253402300799", true, 9999, 12, 31},
        {"253402300800", false, 0, 0, 0},
        {"99999999999999999999", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"-1", false, 0, 0, 0},
        {" 1", false, 0, 0, 0},
        {"12a", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CalendarDate date{};
        bool valid = sauceDate(c.seconds, date);
        EXPECT_EQ(valid, c.valid) << c.seconds;
        if (valid && c.valid) {
            EXPECT_EQ(date.year, c.year) << c.seconds;
            EXPECT_EQ(date.month, c.month) << c.seconds;
            EXPECT_EQ(date.day, c.day) << c.seconds;
        }
    }
}

} // namespace
