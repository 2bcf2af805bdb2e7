// quipz-view on a real terminal: tmux runs it in a pane on a bulletin as a
// run writes it, and the pane's cells are read back with their colours.
//
// The view runs under a small shell that sets the pane's title to its exit
// status once it has ended, and then keeps the pane open.

#include "bulletin/bulletin.h"
#include "e2e_fixture.h"
#include "line_text.h"
#include "run_program.h"
#include "temp_dir.h"
#include "textfile/line_file.h"
#include "textmode/code_page_437.h"
#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string viewBinary = built.view;
const std::string sampleQuips = built.sampleQuips;

constexpr bool windowsProgram = QUIPZ_WINDOWS_PROGRAM;

// PC colours as the terminal shows them (tmux numbers them red-green-blue).
// wine's console draws light grey on black, the console's default, in the
// terminal's own colours, and a black background as the terminal's own.
constexpr int black = windowsProgram ? defaultColour : 0;
constexpr int lightGrey = windowsProgram ? defaultColour : 7;
constexpr int lightRed = 9;
constexpr int lightBlue = 12;
constexpr int lightCyan = 14;

const std::string prompt = "Press a key to go on";

std::string glyphs(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        std::uint8_t out[maxGlyphBytes];
        std::uint8_t* end = putGlyph(out, byte);
        text.append(reinterpret_cast<char*>(out), static_cast<std::size_t>(end - out));
    }
    return text;
}

std::string repeated(const std::string& glyph, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += glyph;
    }
    return text;
}

// Line `number` of the sample quip file.
std::string sampleLine(int number) {
    std::string text = readText(sampleQuips);
    std::size_t at = 0;
    for (int line = 1; line < number; ++line) {
        at = text.find("\r\n", at) + 2;
    }
    return text.substr(at, text.find("\r\n", at) - at);
}

LineFile bulletinFile; // 128 KiB buffer: too large for the stack

class ViewPaneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The bulletin a run makes of the sample's pair 14, both lines long
        // enough to wrap on an 80-column screen.
        setup = sampleLine(27);
        punch = sampleLine(28);
        ASSERT_GT(setup.size(), 20u);
        ASSERT_GT(punch.size(), 20u);
        bindName(bulletinFile, "QUIPZ.BBS");
        writeBulletin(bulletinFile, QuipPair{lineOf(setup), lineOf(punch)});
        close(bulletinFile);
    }

    void start(const std::string& arguments) {
        // wine leaves the terminal's Ctrl-C a signal to its whole process
        // group, which the shell must outlive to tell the view's status.
        writeFile("run.sh", std::string(windowsProgram ? "trap : INT\n" : "") +
                                programCommand(viewBinary) + " " + arguments +
                                " 2>errors.txt\n"
                                "printf '\\033]2;view-exit:%s\\033\\\\' \"$?\"\n"
                                "exec cat >/dev/null\n");
        pane.start(dir.path(), "run.sh", 80, 25);
    }

    /// The exit status once the view has ended, -1 if it does not end.
    int waitForExit() { return pane.waitForExitTitle("view-exit:", 20s); }

    bool ended() { return pane.title().rfind("view-exit:", 0) == 0; }

    /// The screen once the prompt shows on row `row`.
    PaneScreen waitForPrompt(std::size_t row) {
        PaneScreen screen = pane.waitForText(row, 2, prompt, 20s);
        EXPECT_TRUE(screen.shows(row, 2, prompt)) << "the prompt never showed";
        return screen;
    }

    void expectCells(const PaneScreen& screen, std::size_t row, std::size_t first,
                     const std::string& text, int foreground, std::size_t count) {
        EXPECT_EQ(screen.text(row, first, first + count - 1), text) << "row " << row;
        for (std::size_t column = first; column < first + count; ++column) {
            EXPECT_EQ(screen.at(row, column).foreground, foreground) << row << "," << column;
            EXPECT_EQ(screen.at(row, column).background, black) << row << "," << column;
        }
    }

    void expectBlanks(const PaneScreen& screen, std::size_t row, std::size_t first,
                      std::size_t last, int foreground) {
        expectCells(screen, row, first, std::string(last - first + 1, ' '), foreground,
                    last - first + 1);
    }

    /// The bulletin as a caller sees it on 80 x 25, `shift` rows scrolled
    /// off the top (the prompt's row is left to the caller).
    void expectBulletin(const PaneScreen& screen, std::size_t shift) {
        auto row = [shift](std::size_t onScreen) { return onScreen - shift; };
        if (shift == 0) {
            expectBlanks(screen, 1, 1, 80, lightGrey);
        }
        expectBlanks(screen, row(2), 1, 80, lightGrey);
        for (std::size_t art = 0; art < titleArtRows; ++art) {
            std::size_t at = row(3 + art);
            // The blank before the colour code is in the colour of the row
            // before.
            expectBlanks(screen, at, 1, 1, art == 0 ? lightGrey : lightCyan);
            expectCells(screen, at, 2, glyphs(titleArt[art]), lightCyan, titleArt[art].size());
            expectBlanks(screen, at, 2 + titleArt[art].size(), 80, lightGrey);
        }
        expectCells(screen, row(14), 9, "╔" + repeated("═", 60) + "╗", lightGrey, 62);
        EXPECT_EQ(screen.at(row(15), 9).glyph, "║");
        EXPECT_EQ(screen.at(row(15), 70).glyph, "║");
        EXPECT_EQ(screen.at(row(15), 10).foreground, lightBlue);
        EXPECT_EQ(screen.at(row(15), 69).foreground, lightBlue);
        expectCells(screen, row(16), 9, "╚" + repeated("═", 60) + "╝", lightGrey, 62);
        expectBlanks(screen, row(17), 1, 80, lightGrey);
        // The quip lines begin in quipColumn and wrap with their 50 blanks.
        expectBlanks(screen, row(18), 2, quipColumn - 1, lightCyan);
        expectCells(screen, row(18), quipColumn, setup, lightCyan, setup.size());
        expectBlanks(screen, row(18), quipColumn + setup.size(), 80, lightCyan);
        expectBlanks(screen, row(19), 1, setup.size() - 20, lightCyan);
        expectBlanks(screen, row(20), 2, quipColumn - 1, lightBlue);
        expectCells(screen, row(20), quipColumn, punch, lightBlue, punch.size());
        expectBlanks(screen, row(21), 1, punch.size() - 20, lightBlue);
        expectBlanks(screen, row(22), 2, 71, lightGrey);
        expectBlanks(screen, row(23), 2, 71, lightRed);
        expectBlanks(screen, row(24), 2, 71, lightGrey);
    }

    ScratchDir dir;
    TmuxPane pane{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::string setup;
    std::string punch;
};

TEST_F(ViewPaneTest, TheBulletinAsACallerSeesItWaitsAtThePause) {
    start("");
    PaneScreen screen = waitForPrompt(25);
    expectBulletin(screen, 0);
    expectCells(screen, 25, 2, prompt, lightGrey, prompt.size());
    EXPECT_EQ(pane.cursor(), std::make_pair(std::size_t{25}, 2 + prompt.size()));
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(ended()) << "the view did not wait for a key";

    pane.sendKeys("x");
    ASSERT_EQ(waitForExit(), 0);
    // The last line end scrolled the screen; the prompt is gone.
    screen = pane.capture();
    expectBulletin(screen, 1);
    expectBlanks(screen, 24, 1, 80, lightGrey);
    EXPECT_EQ(pane.cursor(), std::make_pair(std::size_t{25}, std::size_t{1}));
    EXPECT_EQ(readFile("errors.txt").size(), 0u);
}

TEST_F(ViewPaneTest, NoPauseShowsTheWholeFileWithoutWaiting) {
    start("--no-pause");
    ASSERT_EQ(waitForExit(), 0);
    PaneScreen screen = pane.capture();
    expectBulletin(screen, 1);
    expectBlanks(screen, 24, 1, 80, lightGrey);
    EXPECT_EQ(pane.cursor(), std::make_pair(std::size_t{25}, std::size_t{1}));
}

// Every byte but the line ends is drawn as its glyph: the bell does not
// ring, the backspace does not move the cursor, the escape starts nothing.
TEST_F(ViewPaneTest, ControlBytesOfTheFileAreDrawnAsGlyphs) {
    const char file[] = "@CLS@@0B@A\bB\aC\x1b[2JD\tE\x7f\x01\0F\r\nG";
    writeFile("QUIPZ.BBS", std::string(file, sizeof file - 1));
    start("--no-pause");
    ASSERT_EQ(waitForExit(), 0);
    PaneScreen screen = pane.capture();
    const std::string drawn = "A◘B•C←[2JD○E⌂☺ F";
    EXPECT_EQ(screen.text(1, 1, 16), drawn);
    for (std::size_t column = 1; column <= 16; ++column) {
        EXPECT_EQ(screen.at(1, column).foreground, lightCyan) << column;
    }
    EXPECT_EQ(screen.text(2, 1, 1), "G");
    EXPECT_EQ(pane.tmux("display -p '#{window_bell_flag}'"), "0\n") << "the bell rang";
}

// Ctrl-C at the pause ends the view as a shell reports an interrupt, with
// the terminal back as it was: typed keys are echoed again.
TEST_F(ViewPaneTest, CtrlCAtThePauseEndsTheView) {
    start("");
    waitForPrompt(25);
    pane.sendKeys("C-c");
    ASSERT_EQ(waitForExit(), 130);
    pane.sendKeys("-l echoed");
    PaneScreen screen = pane.waitForText(25, 2, "echoed", 10s);
    EXPECT_EQ(screen.text(25, 2, 7), "echoed");
    EXPECT_EQ(screen.at(25, 2).foreground, defaultColour);
}

} // namespace
