/*
 * Checks the bulletin writer and reader against a text assembled here, apart from the program's
 * line table. Only the title art comes from the program, so a separate test checks its row lengths
 * and bytes. The fixture's tests write through one shared file object, close it and compare what
 * the file then holds. The reader is also given files that are nearly right and must refuse them.
 */
#include "bulletin/bulletin.h"
#include "runtime/io_status.h"

#include "line_text.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

LineFile bulletinFile;

std::string artRow(std::size_t row) {
    return std::string(titleArt[row].begin(), titleArt[row].end());
}

// The bulletin as the board expects it, put together from its description
// rather than from the program's table.
std::string expectedBulletin(const std::string& setup, const std::string& punch) {
    const std::string crlf = "\r\n";
    const std::string seven(7, ' ');
    std::string b = "@CLS@@07@ " + crlf + crlf;
    for (std::size_t row = 0; row < titleArtRows; ++row) {
        b += " @0B@" + artRow(row) + crlf;
    }
    b += " @0B@" + seven + "@07@\xC9" + std::string(60, '\xCD') + "\xBB " + crlf;
    b += " @07@" + seven + "\xBA@09@" +
         "Served fresh by QUIPZ: a new quip for our callers every day " + "@07@\xBA " + crlf;
    b += " @07@" + seven + "\xC8" + std::string(60, '\xCD') + "\xBC " + crlf;
    b += " @07@" + std::string(70, ' ') + crlf;
    // The leading blank and nine more put the quip at screen column 11, as the colour code takes
    // no column. Without a quip the line is 1 + 4 + 9 + 50 = 64 bytes.
    b += " @0B@" + std::string(9, ' ') + setup + std::string(50, ' ') + crlf;
    b += " @09@" + std::string(9, ' ') + punch + std::string(50, ' ') + crlf;
    b += " @07@" + std::string(70, ' ') + crlf;
    b += " @0C@" + std::string(70, ' ') + crlf;
    b += " @07@" + std::string(70, ' ') + crlf;
    b += " @PAUSE@@07@" + crlf;
    return b;
}

class BulletinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A code left pending by an earlier test would otherwise show in this one's check after
        // the close.
        clearPendingIoCode();
        bindName(bulletinFile, "QUIPZ.BBS");
    }
    std::string written(const std::string& setup, const std::string& punch) {
        writeBulletin(bulletinFile, QuipPair{lineOf(setup), lineOf(punch)});
        // Must come before the read: until the close, the name still leads to the old bulletin, if
        // any.
        close(bulletinFile);
        EXPECT_EQ(pendingIoCode(), 0);
        Bytes bytes = readFile("QUIPZ.BBS");
        return std::string(bytes.begin(), bytes.end());
    }
    ScratchDir dir;
};

TEST(TitleArt, FitsItsFrame) {
    for (std::size_t row = 0; row < titleArtRows; ++row) {
        EXPECT_EQ(titleArt[row].size(), row < 10 ? 54u : 37u) << "row " << row + 1;
        for (std::uint8_t byte : titleArt[row]) {
            EXPECT_TRUE(byte == ' ' || (byte >= 219 && byte <= 223)) << "row " << row + 1;
        }
    }
}

TEST_F(BulletinTest, IsByteForByteTheDisplayFile) {
    struct Case {
        const char* name;
        std::string setup;
        std::string punch;
    };
    const Case cases[] = {
        {"empty pair", "", ""},
        {"plain pair", "Why did the modem cross the road?", "To get to the other site."},
        {"80-byte setup", std::string(80, 'S'), "p"},
        {"display codes pass unchanged", "@0C@red", "@PAUSE@"},
        {"a lone line feed stays inside its line", "one\ntwo", "\x01\xFF"},
    };
    for (const Case& c : cases) {
        std::string file = written(c.setup, c.punch);
        EXPECT_EQ(file, expectedBulletin(c.setup, c.punch)) << c.name;
        // For the 80-byte setup this is 1365 + 80 + 1 = 1446, which ties the size constant to the
        // real content.
        EXPECT_EQ(file.size(), bulletinBaseSize + c.setup.size() + c.punch.size()) << c.name;
        Bytes bytes = bytesOf(file);
        BulletinQuip quip;
        ASSERT_TRUE(readBulletinQuip(bytes, quip)) << c.name;
        EXPECT_EQ(std::string(quip.setup.begin(), quip.setup.end()), c.setup) << c.name;
        EXPECT_EQ(std::string(quip.punch.begin(), quip.punch.end()), c.punch) << c.name;
    }
}

// A file that is not the bulletin as a run writes it has no quip to read,
// however close it comes.
TEST(BulletinQuipReading, OnlyTheBulletinItselfHasAQuip) {
    std::string bulletin = expectedBulletin("Why?", "Because.");
    std::string artChanged = bulletin;
    artChanged[artChanged.find('\xDB')] = '#';
    // After the empty file and a lone first line come a missing last line end, a 24th line, an
    // altered art byte, and an x in the second line, which must be empty.
    const std::string cases[] = {
        "",
        "@CLS@@07@ \r\n",
        bulletin.substr(0, bulletin.size() - 2),
        bulletin + "more\r\n",
        artChanged,
        expectedBulletin("", "").replace(bulletin.find("\r\n") + 2, 0, "x"),
    };
    for (const std::string& file : cases) {
        BulletinQuip quip;
        EXPECT_FALSE(readBulletinQuip(bytesOf(file), quip)) << file.size() << " bytes";
    }
}

TEST_F(BulletinTest, LinesHaveTheirLengths) {
    std::string file = written("", "");
    ASSERT_EQ(file.size(), bulletinBaseSize);
    // Bytes without the CR LF. They add up to 1319, and 23 line ends of two bytes make 1365.
    const std::size_t lengths[] = {10, 0,  59, 59, 59, 59, 59, 59, 59, 59, 59, 59,
                                   42, 79, 83, 75, 75, 64, 64, 75, 75, 75, 12};
    std::size_t at = 0;
    for (std::size_t i = 0; i < bulletinLineCount; ++i) {
        std::size_t end = file.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(end - at, lengths[i]) << "line " << i + 1;
        at = end + 2;
    }
    EXPECT_EQ(at, file.size()) << "nothing after the last line end";
}

TEST_F(BulletinTest, ALongerOldBulletinIsCutFirst) {
    // Longer than the new file's 1367 bytes, so an old tail left behind would show.
    writeFile("QUIPZ.BBS", std::string(4000, '#'));
    EXPECT_EQ(written("a", "b"), expectedBulletin("a", "b"));
}

TEST_F(BulletinTest, AFailedCreateEndsTheRunAndKeepsTheOldFile) {
    writeFile("QUIPZ.BBS", "old");
    // QUIPZ.BBS is a plain file here, so nothing can be created beneath it. The exit happens in
    // the death test's child process, so the parent can go on to read the old file.
    bindName(bulletinFile, "QUIPZ.BBS/X");
    EXPECT_EXIT(writeBulletin(bulletinFile, QuipPair{}), ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(readFile("QUIPZ.BBS"), bytesOf("old"));
}

} // namespace
