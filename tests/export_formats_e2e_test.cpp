// quipz-view --to FORMAT as built, read back by the reader of each format
// (export_readers.h), which the companions' fuzz target reads with too.
// Two display files, the bulletin a run writes from the sample quip file
// and one with every attribute, every glyph, clears, pauses, line ends of
// every kind and text that looks like the codes of each format, must give
// in every format the display file's cells, clears and pauses. The SAUCE
// record of ansi and pcboard is checked field by field, and as `ansilove -S`
// reads it; the other formats have none, and --no-sauce leaves it out.

#include "e2e_fixture.h"
#include "export_readers.h"
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string quipzBinary = built.quipz;
const std::string viewBinary = built.view;
const std::string sampleQuips = built.sampleQuips;

// Every run is of 2026-03-02 00:00:00 UTC, but the one that asks for today.
const std::string fixedDay = "env SOURCE_DATE_EPOCH=1772409600 ";
const std::string fixedDate = "20260302";

const char* const displayFiles[] = {"QUIPZ.BBS", "every.bbs"};

std::string hexCode(unsigned value) {
    char code[8];
    std::snprintf(code, sizeof code, "@%02X@", value);
    return code;
}

// Text the clear takes away; every attribute on a cell of its own; every
// byte but the line ends in four attributes; text that looks like each
// format's codes; a pause and a clear inside the file; a line of 80 cells,
// which wraps; lone line feeds and carriage returns.
std::string everyAttributeAndGlyph() {
    std::vector<std::string> rows = {"@1E@gone after the clearing", "@4F@@CLS@"};
    for (unsigned background = 0; background < 16; ++background) {
        std::string row;
        for (unsigned foreground = 0; foreground < 16; ++foreground) {
            row += hexCode(background << 4 | foreground) + "A\xDB";
        }
        rows.push_back(row);
    }
    std::string glyphs;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (byte != '\r' && byte != '\n') {
            glyphs.push_back(static_cast<char>(byte));
        }
    }
    for (unsigned attribute : {0x07u, 0x1Fu, 0xCEu, 0x70u}) {
        rows.push_back(hexCode(attribute) + glyphs);
    }
    rows.push_back(
        "@2E@|01|15|16|31|CL|PA|| @X1F@USER@ @@0C@@ \x01L\x01P\x01N\x01 \x1B[2J\x1B[31m");
    rows.push_back("@07@" + std::string(80, 'x'));
    rows.push_back("a\nb\rc\n\rd@PAUSE@e@9A@");
    rows.push_back("@CLS@after the second clear@PAUSE@");
    std::string file;
    for (const std::string& row : rows) {
        file += row + "\r\n";
    }
    return file;
}

std::string littleEndian(std::size_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        text.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
    return text;
}

std::string padded(std::string text, std::size_t width, char pad) {
    text.resize(width, pad);
    return text;
}

// The SAUCE record of a picture of `pictureSize` bytes and `rows` rows,
// field by field, in their order.
std::vector<std::pair<std::string, std::string>>
sauceFields(std::size_t pictureSize, std::uint8_t fileType, int rows, const std::string& date) {
    return {
        {"ID and version", "SAUCE00"},
        {"title", padded("The quip of the day", 35, ' ')},
        {"author", padded("quipz-view", 20, ' ')},
        {"group", padded("quipz", 20, ' ')},
        {"date", date},
        {"FileSize", littleEndian(pictureSize, 4)},
        {"DataType", std::string(1, '\1')},
        {"FileType", std::string(1, static_cast<char>(fileType))},
        {"TInfo1", littleEndian(80, 2)},
        {"TInfo2", littleEndian(static_cast<std::size_t>(rows), 2)},
        {"TInfo3 and 4", std::string(4, '\0')},
        {"Comments", std::string(1, '\0')},
        {"TFlags", std::string(1, '\0')},
        {"TInfoS", padded("IBM VGA", 22, '\0')},
    };
}

constexpr std::size_t sauceSize = 128;

class ExportFormatsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeFile("QUIPZ.TXT", readFile(sampleQuips));
        RunResult run = runInDirectory(dir.path(), "exec " + programCommand(quipzBinary));
        ASSERT_EQ(run.status, 0);
        ASSERT_TRUE(fileExists("QUIPZ.BBS"));
        writeFile("every.bbs", everyAttributeAndGlyph());
    }

    /// The view's output with `arguments`, on the fixed day unless `clock`
    /// (a command put before the program) gives another; it must succeed
    /// without a word.
    std::string view(const std::string& arguments, const std::string& clock = fixedDay) {
        CapturedRun run = runCapturing(dir.path(), "exec " + clock + programCommand(viewBinary) +
                                                       " " + arguments);
        EXPECT_EQ(run.status, 0) << arguments << ": " << run.errors;
        EXPECT_EQ(run.errors, "") << arguments;
        return run.output;
    }

    ScratchDir dir;
};

TEST_F(ExportFormatsTest, EveryFormatReadsBackAsTheDisplayFilesCells) {
    for (const char* name : displayFiles) {
        ScreenReading display = readDisplayFile(readFile(name));
        for (const ExportReader& reader : exportReaders) {
            std::string format(reader.format);
            SCOPED_TRACE(std::string(name) + " --to " + format);
            std::string picture = view("--to " + format + " " + name);
            if (reader.sauceFileType != 0) {
                ASSERT_GT(picture.size(), sauceSize);
                picture.resize(picture.size() - sauceSize - 1);
            } else {
                EXPECT_EQ(picture.find('\x1A'), std::string::npos) << "a Ctrl-Z a board shows";
                EXPECT_EQ(picture.find("SAUCE"), std::string::npos) << "a record a board shows";
            }
            ScreenReading read = reader.read(bytesOf(picture));
            ASSERT_EQ(read.refusal, "");
            std::vector<ScreenEvent> want = expectedEvents(display, reader);
            EXPECT_TRUE(read.events == want) << firstDifference(read.events, want);
            EXPECT_EQ(read.attribute, 0x07) << "the colours not reset at the end";
        }
    }
}

// ansilove's words for the record's fields, as it shows them with -S.
std::map<std::string, std::string> ansiloveReading(const std::string& folder,
                                                   const std::string& file, std::uint8_t fileType) {
    CapturedRun shown =
        runCapturing(folder, std::string("exec ansilove -S -t ") + (fileType == 1 ? "ans" : "pcb") +
                                 " -o " + shellQuoted(file + ".png") + " " + shellQuoted(file));
    EXPECT_EQ(shown.status, 0) << shown.errors;
    std::map<std::string, std::string> said;
    for (std::size_t at = 0; at < shown.output.size();) {
        std::size_t end = std::min(shown.output.find('\n', at), shown.output.size());
        std::string line = shown.output.substr(at, end - at);
        if (std::size_t colon = line.find(": "); colon != std::string::npos) {
            said[line.substr(0, colon)] = line.substr(colon + 2);
        }
        at = end + 1;
    }
    return said;
}

TEST_F(ExportFormatsTest, AnsiAndPcboardEndInTheirSauceRecord) {
    for (const char* name : displayFiles) {
        int rows = rowsDrawn(readDisplayFile(readFile(name)).events);
        for (const ExportReader& reader : exportReaders) {
            if (reader.sauceFileType == 0) {
                continue;
            }
            std::string format(reader.format);
            SCOPED_TRACE(std::string(name) + " --to " + format);
            std::string written = view("--to " + format + " " + name);
            ASSERT_GT(written.size(), sauceSize);
            std::string picture = written.substr(0, written.size() - sauceSize - 1);
            std::string record = written.substr(written.size() - sauceSize);
            EXPECT_EQ(written[picture.size()], '\x1A') << "no Ctrl-Z before the record";
            std::size_t offset = 0;
            for (const auto& [field, want] :
                 sauceFields(picture.size(), reader.sauceFileType, rows, fixedDate)) {
                EXPECT_EQ(record.substr(offset, want.size()), want) << field;
                offset += want.size();
            }
            EXPECT_EQ(offset, sauceSize);
            EXPECT_EQ(view("--to " + format + " --no-sauce " + name), picture)
                << "--no-sauce is not the picture without the record";

            std::string file = std::string(name) + "." + format;
            writeFile(file, written);
            std::map<std::string, std::string> said =
                ansiloveReading(dir.path(), file, reader.sauceFileType);
            const std::pair<const char*, std::string> fields[] = {
                {"Id", "SAUCE v00"},
                {"Title", padded("The quip of the day", 35, ' ')},
                {"Author", padded("quipz-view", 20, ' ')},
                {"Group", padded("quipz", 20, ' ')},
                {"Date", fixedDate},
                {"Datatype", "1"},
                {"Filetype", std::to_string(reader.sauceFileType)},
                {"Tinfo1", "80"},
                {"Tinfo2", std::to_string(rows)},
                {"Tinfos", "IBM VGA"},
            };
            for (const auto& [key, value] : fields) {
                EXPECT_EQ(said[key], value) << "ansilove -S gives " << key;
            }
        }
    }
}

TEST_F(ExportFormatsTest, AnsiIsToAnsi) {
    EXPECT_EQ(view("--ansi QUIPZ.BBS"), view("--to ansi QUIPZ.BBS"));
}

// Without SOURCE_DATE_EPOCH the record's date is today's, on the local
// clock: noon of the last day of 2026 at UTC+14 is still the 30th in UTC.
// Under QEMU faketime holds the emulator's clock; the emulated program's
// loader is not given the preload, which is not of its architecture and
// which it would warn of.
TEST_F(ExportFormatsTest, TheRecordsDateIsTodayOnTheLocalClock) {
    std::string written =
        view("--to ansi", std::string("env -u SOURCE_DATE_EPOCH TZ=Pacific/Kiritimati ") +
                              (underEmulator() ? "QEMU_UNSET_ENV=LD_PRELOAD " : "") +
                              "FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '2026-12-31 12:00:00' ");
    ASSERT_GT(written.size(), sauceSize);
    EXPECT_EQ(written.substr(written.size() - sauceSize + 82, 8), "20261231");
}

} // namespace
