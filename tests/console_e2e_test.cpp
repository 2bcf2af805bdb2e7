// The built program on a real terminal: tmux runs it in a pane, and the
// pane's cells are read back with their colours. Each test has a tmux
// server of its own, so the tests run side by side.
//
// The program runs under a small shell that waits for it and then sets the
// pane's title to its exit status: tmux can miss the last output and the
// status of a command that ends, and once the title shows, everything the
// program wrote before it has been drawn. The shell then reads the terminal
// until the test ends, which keeps the pane open and shows whether the
// terminal echoes again.

#include "bulletin/bulletin_layout.h"
#include "e2e_fixture.h"
#include "run_program.h"
#include "screen/splash.h"
#include "temp_dir.h"
#include "textmode/code_page_437.h"
#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string binary = built.quipz;
const std::string interruptAtQuipOpen = built.interruptAtQuipOpen;
constexpr bool windowsProgram = QUIPZ_WINDOWS_PROGRAM;

// What only a POSIX program's signals and job control show.
#define SKIP_FOR_WINDOWS(why)                                                                      \
    if (windowsProgram) {                                                                          \
        GTEST_SKIP() << why;                                                                       \
    }

// Colours as tmux reports them (defaultColour: the terminal's own).
constexpr int black = 0;
constexpr int lightGrey = 7;
constexpr int blue = 4;
constexpr int yellow = 11;
constexpr int white = 15;

// The colours the set-up attribute, light grey on black, shows in. wine's
// console draws its default attribute in the terminal's own colours.
constexpr int setUpForeground = windowsProgram ? defaultColour : lightGrey;
constexpr int setUpBackground = windowsProgram ? defaultColour : black;

std::string utf8(const std::uint8_t* bytes, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        std::uint8_t out[maxGlyphBytes];
        std::uint8_t* end = putGlyph(out, bytes[i]);
        text.append(reinterpret_cast<char*>(out), static_cast<std::size_t>(end - out));
    }
    return text;
}
template <std::size_t N> std::string utf8(const std::array<std::uint8_t, N>& bytes) {
    return utf8(bytes.data(), N);
}

// The lines of `bulletin`: bulletinLineCount in a complete one.
std::size_t lineCount(const Bytes& bulletin) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < bulletin.size(); ++i) {
        count += bulletin[i] == '\r' && bulletin[i + 1] == '\n' ? 1u : 0u;
    }
    return count;
}

std::string repeated(const std::string& glyph, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += glyph;
    }
    return text;
}

// The first `count` glyphs of UTF-8 `text`.
std::string firstGlyphs(const std::string& text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t glyph = 0; glyph < count && at < text.size(); ++glyph) {
        do {
            ++at;
        } while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    }
    return text.substr(0, at);
}

// The banner's four rows as the terminal should show them.
std::vector<std::string> bannerRows() {
    return {
        " ╓" + repeated("─", 76) + "╖ ",
        " ║ " + utf8(splashTitle) + " ■ " + utf8(splashCredit) + " ║ ",
        " ║" + std::string(22, ' ') + utf8(splashSupport) + std::string(22, ' ') + "║ ",
        " ╙" + repeated("─", 76) + "╜ ",
    };
}

// A pane running the program in its own tmux server and scratch directory.
class PaneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeFile("QUIPZ.TXT", "Why did the modem blush?\r\nIt saw the router's ports.\r\n");
    }

    /// Starts `command` (the program and how it runs) in a pane of
    /// `width` x `height`.
    void start(const std::string& command, std::size_t width = 80, std::size_t height = 25) {
        // Job control gives the program a process group of its own in the
        // terminal's foreground, as an interactive shell does; Ctrl-Z can
        // stop it there, and the shell's "fg" resumes it.
        // wine gives a program a console on the terminal only while standard
        // output or standard error is the terminal: a Windows build's error
        // output stays there, so that a run with its output redirected still
        // has its console (which a Windows console keeps anyway).
        // The shell that notes the program's pid execs the command, so that
        // no shell waits between the pane and the program (a Windows build's
        // wine, which an interrupt must reach).
        const char* stderrAway = windowsProgram ? "" : "exec 2>/dev/null\n";
        writeFile("run.sh", "trap : INT\n" + std::string(stderrAway) + "set -m\n" + before + "\n" +
                                "sh -c 'echo $$ >quipz.pid; exec \"$@\"' sh " + command +
                                "\n"
                                "status=$?\n"
                                "if [ \"$status\" = 148 ]; then\n"
                                "    printf '\\033]2;quipz-stopped\\033\\\\'\n"
                                "    read line\n"
                                "    fg >/dev/null\n"
                                "    status=$?\n"
                                "fi\n"
                                "printf '\\033]2;quipz-exit:%s\\033\\\\' \"$status\"\n"
                                "exec cat >/dev/null\n");
        started = Clock::now();
        pane.start(dir.path(), "run.sh", width, height);
    }

    /// The exit status once the program has ended, -1 if it does not end.
    int waitForExit() {
        int status = pane.waitForExitTitle("quipz-exit:", 20s);
        ended = Clock::now();
        return status;
    }

    /// The first screen that shows the banner's top row, read while the
    /// program waits; fails the test when it never comes.
    PaneScreen waitForBanner() {
        PaneScreen screen = pane.waitForText(1, 1, bannerRows()[0], 20s);
        EXPECT_TRUE(screen.shows(1, 1, bannerRows()[0])) << "the banner never showed";
        return screen;
    }

    /// Waits until the status line shows; fails the test when it never does.
    void waitForStatusLine() {
        std::string status = utf8(splashStatusText);
        EXPECT_TRUE(pane.waitForText(8, 1, status, 20s).shows(8, 1, status))
            << "the status line never showed";
    }

    int programPid() { return std::stoi(readText("quipz.pid")); }

    /// Types `text` into the pane and gives the screen once the terminal has
    /// echoed it at `row`, column 1.
    PaneScreen typeAndWaitForEcho(const std::string& text, std::size_t row = 1) {
        pane.sendKeys("-l " + text);
        PaneScreen screen = pane.waitForText(row, 1, text, 10s);
        EXPECT_TRUE(screen.shows(row, 1, text)) << "no echo of " << text;
        return screen;
    }

    void expectBanner(const PaneScreen& screen) {
        std::vector<std::string> rows = bannerRows();
        for (std::size_t row = 1; row <= 4; ++row) {
            EXPECT_EQ(screen.text(row, 1, 80), rows[row - 1]) << "row " << row;
            for (std::size_t column = 1; column <= 80; ++column) {
                const PaneCell& cell = screen.at(row, column);
                ASSERT_EQ(cell.foreground, white) << row << "," << column;
                ASSERT_EQ(cell.background, blue) << row << "," << column;
                ASSERT_FALSE(cell.blink) << row << "," << column;
            }
        }
    }

    /// Columns 1-80 of rows `first` to `last` are blanks in the set-up
    /// colours, and every column right of 80 a blank in the terminal's own
    /// colours: nothing else drawn.
    void expectBlankRows(const PaneScreen& screen, std::size_t first, std::size_t last) {
        for (std::size_t row = first; row <= last; ++row) {
            for (std::size_t column = 1; column <= pane.width(); ++column) {
                const PaneCell& cell = screen.at(row, column);
                ASSERT_EQ(cell.glyph, " ") << row << "," << column;
                if (column <= 80) {
                    ASSERT_EQ(cell.foreground, setUpForeground) << row << "," << column;
                    ASSERT_EQ(cell.background, setUpBackground) << row << "," << column;
                }
            }
        }
        for (std::size_t row = 1; row < first; ++row) {
            for (std::size_t column = 81; column <= pane.width(); ++column) {
                ASSERT_EQ(screen.at(row, column).glyph, " ") << row << "," << column;
            }
        }
    }

    void expectStatusLine(const PaneScreen& screen) {
        std::string status = utf8(splashStatusText);
        EXPECT_EQ(screen.text(8, 1, splashStatusText.size()), status);
        for (std::size_t column = 1; column <= splashStatusText.size(); ++column) {
            ASSERT_EQ(screen.at(8, column).foreground, yellow) << column;
            ASSERT_EQ(screen.at(8, column).background, black) << column;
        }
        for (std::size_t column = splashStatusText.size() + 1; column <= 80; ++column) {
            ASSERT_EQ(screen.at(8, column).glyph, " ") << column;
            ASSERT_EQ(screen.at(8, column).foreground, setUpForeground) << column;
            ASSERT_EQ(screen.at(8, column).background, setUpBackground) << column;
        }
    }

    /// The whole screen after a complete run.
    void expectSplashScreen() {
        PaneScreen screen = pane.capture();
        expectBanner(screen);
        expectBlankRows(screen, 5, 7);
        expectStatusLine(screen);
        expectBlankRows(screen, 9, pane.height());
        EXPECT_EQ(pane.cursor(), std::make_pair(std::size_t{9}, std::size_t{1}));
    }

    /// The banner showed while the program waited, before the status line.
    void expectBannerDuringTheWait() {
        PaneScreen screen = waitForBanner();
        expectBanner(screen);
        expectBlankRows(screen, 5, pane.height());
        EXPECT_EQ(pane.title().rfind("quipz-exit:", 0), std::string::npos);
    }

    ScratchDir dir;
    // After the directory, so that its server ends before the directory goes.
    TmuxPane pane{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::string before; ///< shell commands run in the pane before the program
    Clock::time_point started;
    Clock::time_point ended;
};

TEST_F(PaneTest, TheSplashScreenOn80By25) {
    start(programCommand(binary));
    expectBannerDuringTheWait();
    ASSERT_EQ(waitForExit(), 0);
    expectSplashScreen();
    EXPECT_EQ(lineCount(readFile("QUIPZ.BBS")), bulletinLineCount);
}

// The pane is full of text beforehand: clearing takes all of it away, right
// of column 80 too.
TEST_F(PaneTest, TheSplashScreenOnALargerTerminal) {
    before = "i=0; while [ $i -lt 50 ]; do printf '%0120d' 0; i=$((i+1)); done";
    start(programCommand(binary), 120, 50);
    expectBannerDuringTheWait();
    ASSERT_EQ(waitForExit(), 0);
    expectSplashScreen();
}

// A terminal narrower than 80 columns shows the left part of each row, and
// nothing wraps into the rows below.
TEST_F(PaneTest, ANarrowTerminalShowsTheLeftPartOfEachRow) {
    start(programCommand(binary), 60, 20);
    ASSERT_EQ(waitForExit(), 0);
    PaneScreen screen = pane.capture();
    std::vector<std::string> banner = bannerRows();
    for (std::size_t row = 1; row <= 4; ++row) {
        EXPECT_EQ(screen.text(row, 1, 60), firstGlyphs(banner[row - 1], 60)) << row;
        EXPECT_EQ(screen.at(row, 60).background, blue) << row;
    }
    for (std::size_t row = 5; row <= pane.height(); ++row) {
        std::string expected = row == 8 ? utf8(splashStatusText) : "";
        expected.resize(60, ' ');
        EXPECT_EQ(screen.text(row, 1, 60), expected) << row;
    }
    EXPECT_EQ(pane.cursor(), std::make_pair(std::size_t{9}, std::size_t{1}));
}

// Also under a wall clock held still: the one-second wait still runs. (wine's
// console, held still as well, would draw nothing: a Windows build runs on
// the real clock.)
TEST_F(PaneTest, StandardOutputRedirectedGetsNoneOfTheScreen) {
    const std::string clockHeldStill =
        windowsProgram
            ? ""
            : "env FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '2026-12-22 12:00:00.003' ";
    start(clockHeldStill + programCommand(binary) + " >out.txt");
    expectBannerDuringTheWait();
    ASSERT_EQ(waitForExit(), 0);
    EXPECT_GE(ended - started, 1000ms);
    expectSplashScreen();
    EXPECT_EQ(readFile("out.txt").size(), 0u);
    EXPECT_TRUE(fileExists("QUIPZ.BBS"));
}

TEST_F(PaneTest, CtrlCDuringTheWaitEndsTheRunAfterTheFirstLineEnd) {
    start(programCommand(binary));
    expectBannerDuringTheWait();
    pane.sendKeys("C-c");
    ASSERT_EQ(waitForExit(), 255);
    PaneScreen screen = pane.capture();
    EXPECT_EQ(screen.text(2, 1, 2), "^C");
    for (std::size_t column = 1; column <= 2; ++column) {
        EXPECT_EQ(screen.at(2, column).foreground, yellow);
        EXPECT_EQ(screen.at(2, column).background, black);
    }
    EXPECT_EQ(screen.text(2, 3, 80), bannerRows()[1].substr(std::string(" ║").size()));
    // wine leaves the terminal echoing: its own "^C" lands on the cursor's
    // cell during the wait, row 1, column 1, where Windows draws nothing.
    EXPECT_EQ(screen.text(1, windowsProgram ? 3 : 1, 80),
              bannerRows()[0].substr(windowsProgram ? std::string(" ╓").size() : 0));
    EXPECT_EQ(screen.text(3, 1, 80), bannerRows()[2]);
    expectBlankRows(screen, 5, pane.height());
    // Below the banner, where the prompt comes after a complete run's picture
    // too, not on the row below "^C".
    EXPECT_EQ(pane.cursor(), std::make_pair(std::size_t{5}, std::size_t{1}));
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));
}

// On a terminal of four rows the banner leaves no row below it: the
// terminal scrolls up one row for the prompt, and nothing lands on the banner.
TEST_F(PaneTest, CtrlCOnATerminalTheBannerFillsLeavesTheBannerAboveThePrompt) {
    start(programCommand(binary), 80, 4);
    expectBannerDuringTheWait();
    pane.sendKeys("C-c");
    ASSERT_EQ(waitForExit(), 255);
    PaneScreen screen = pane.capture();
    EXPECT_EQ(screen.text(1, 1, 2), "^C");
    EXPECT_EQ(screen.text(1, 3, 80), bannerRows()[1].substr(std::string(" ║").size()));
    EXPECT_EQ(screen.text(2, 1, 80), bannerRows()[2]);
    EXPECT_EQ(screen.text(3, 1, 80), bannerRows()[3]);
    EXPECT_EQ(screen.text(4, 1, 80), std::string(80, ' '));
    EXPECT_EQ(pane.cursor(), std::make_pair(std::size_t{4}, std::size_t{1}));
}

// Under an emulator, the emulator's own loader sees LD_PRELOAD first, says
// that it cannot load a library built for the target, and goes on; the
// target's loader then preloads it into the program.
TEST_F(PaneTest, CtrlBreakAfterTheStatusLineLeavesACompleteBulletinAndEndsWith255) {
    SKIP_FOR_WINDOWS("the interrupt comes from a preloaded library; the Windows console "
                     "host's tests call its event handler instead");
    start("env LD_PRELOAD=" + shellQuoted(interruptAtQuipOpen) + " " + programCommand(binary) +
          " >out.txt");
    ASSERT_EQ(waitForExit(), 255);
    PaneScreen screen = pane.capture();
    expectBanner(screen);
    expectStatusLine(screen);
    EXPECT_EQ(screen.text(9, 1, 2), "^C");
    EXPECT_EQ(screen.at(9, 1).foreground, yellow);
    expectBlankRows(screen, 10, pane.height());
    EXPECT_EQ(pane.cursor(), std::make_pair(std::size_t{10}, std::size_t{1}));
    EXPECT_EQ(lineCount(readFile("QUIPZ.BBS")), bulletinLineCount);
    EXPECT_EQ(readFile("out.txt").size(), 0u); // no report
}

// Every signal whose default would end the run ends it at once, with the
// terminal as it was found: SIGTERM and the others with 255; a fault (here
// sent, not met) as the system ends it, which the sanitizer build does its own
// way. The pane's shell is dash, which does not put the terminal back itself.
struct EndingSignal {
    int signal;
    bool fault;
};

void PrintTo(const EndingSignal& ending, std::ostream* out) {
    *out << "signal " << ending.signal;
}

class EndingSignalTest : public PaneTest, public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(EndingSignalTest, DuringTheWaitEndsAtOnceAndTheTerminalEchoesAgain) {
    SKIP_FOR_WINDOWS("POSIX signals");
    if (underEmulator() && GetParam().signal >= SIGRTMIN) {
        GTEST_SKIP() << "the emulator numbers the real-time signals its own way and keeps some";
    }
    start(programCommand(binary));
    expectBannerDuringTheWait();
    ASSERT_EQ(kill(programPid(), GetParam().signal), 0);
    int status = waitForExit();
    if (GetParam().fault) {
        EXPECT_NE(status, 0);
        EXPECT_NE(status, 255);
        EXPECT_NE(status, -1);
    } else {
        EXPECT_EQ(status, 255);
    }
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));
    // Echoed below the banner, in the terminal's own colours, the banner
    // whole above it.
    PaneScreen screen = typeAndWaitForEcho("typed", 5);
    EXPECT_EQ(screen.at(5, 1).foreground, defaultColour);
    EXPECT_EQ(screen.at(5, 1).background, defaultColour);
    for (std::size_t row = 1; row <= 4; ++row) {
        EXPECT_EQ(screen.text(row, 1, 80), bannerRows()[row - 1]) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignalTest,
    ::testing::Values(
        EndingSignal{SIGTERM, false}, EndingSignal{SIGHUP, false}, EndingSignal{SIGQUIT, false},
        EndingSignal{SIGPIPE, false}, EndingSignal{SIGUSR1, false}, EndingSignal{SIGUSR2, false},
        EndingSignal{SIGALRM, false}, EndingSignal{SIGVTALRM, false}, EndingSignal{SIGPROF, false},
        EndingSignal{SIGXCPU, false}, EndingSignal{SIGPWR, false}, EndingSignal{SIGSYS, false},
        EndingSignal{SIGSTKFLT, false}, EndingSignal{SIGIO, false}, EndingSignal{SIGABRT, true},
        EndingSignal{SIGSEGV, true}, EndingSignal{SIGRTMIN, false}, EndingSignal{SIGRTMAX, false}),
    [](const ::testing::TestParamInfo<EndingSignal>& tested) {
        int signal = tested.param.signal;
        // The C library has no abbreviation for the real-time signals.
        return signal == SIGRTMIN   ? std::string("RTMIN")
               : signal == SIGRTMAX ? std::string("RTMAX")
                                    : std::string(sigabbrev_np(signal));
    });

// A Ctrl-C pressed while the run is stuck on a file that does not answer (a
// FIFO nobody writes) ends the run at once, as one during the wait does;
// with a terminal, the run would wait for its other end until then. A file-size limit ends it with its report, and the terminal echoes.
class StuckRunTest : public PaneTest {
  protected:
    void expectCtrlCEndsIt() {
        start(programCommand(binary) + " >out.txt");
        waitForStatusLine();
        pane.sendKeys("C-c");
        ASSERT_EQ(waitForExit(), 255);
        PaneScreen screen = pane.capture();
        EXPECT_EQ(screen.text(9, 1, 2), "^C");
        EXPECT_EQ(readFile("out.txt").size(), 0u);
        EXPECT_FALSE(fileExists("QUIPZ.BBS"));
        typeAndWaitForEcho("typed", 10);
    }
};

// Input that never runs out is no longer a file that never ends: a run
// reads 1 GiB of it at most, as of a file that ends there, and ends by
// itself, with its bulletin. (A Ctrl-C during those reads still ends the
// run at once: the fault tests send one there.) The Windows program under
// wine reads the link to /dev/zero the same way.
TEST_F(StuckRunTest, ARunOnAnEndlessQuipFileEndsAtTheReadLimit) {
    std::filesystem::remove("QUIPZ.TXT");
    ASSERT_EQ(symlink("/dev/zero", "QUIPZ.TXT"), 0);
    start(programCommand(binary) + " >out.txt");
    ASSERT_EQ(waitForExit(), 0);
    EXPECT_EQ(readFile("out.txt").size(), 0u);
    expectSplashScreen();
    EXPECT_EQ(lineCount(readFile("QUIPZ.BBS")), 23u);
}

TEST_F(StuckRunTest, CtrlCEndsARunOnAQuipFileThatIsAFifoWithoutWriter) {
    SKIP_FOR_WINDOWS("a FIFO and POSIX signals");
    std::filesystem::remove("QUIPZ.TXT");
    ASSERT_EQ(mkfifo("QUIPZ.TXT", 0644), 0);
    expectCtrlCEndsIt();
}

TEST_F(PaneTest, AFileSizeLimitIsReportedAndTheTerminalEchoesAgain) {
    SKIP_FOR_WINDOWS("a POSIX resource limit");
    start("prlimit --fsize=1000 " + programCommand(binary) + " >out.txt");
    ASSERT_EQ(waitForExit(), 101);
    expectSplashScreen();
    EXPECT_EQ(readText("out.txt"), "Runtime error 101 at 0004:0020.\r\n");
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));
    typeAndWaitForEcho("typed", 9);
}

// The terminal's settings are given back by the run's last TCSETS* ioctl
// on /dev/tty; strace makes that one fail. A first run, only traced, finds
// which ioctl it is, since the C library adds ioctls of its own around
// tcsetattr. A refusal that passes is asked again; one that lasts leaves
// the terminal without echo, and the status still tells of the bulletin.
struct RefusedRestore {
    const char* name;
    const char* error;
    const char* from; ///< "" for the one call, "+" for it and every later one
    bool echoes;
};

void PrintTo(const RefusedRestore& refused, std::ostream* out) {
    *out << refused.name;
}

class RefusedRestoreTest : public PaneTest, public ::testing::WithParamInterface<RefusedRestore> {};

TEST_P(RefusedRestoreTest, IsAskedAgainWhileItMayPass) {
    SKIP_FOR_WINDOWS("POSIX terminal settings");
    const std::string program = programCommand(binary);
    const std::string traced = "strace -qq -P /dev/tty -e trace=ioctl ";
    const RefusedRestore& refused = GetParam();
    writeFile("restore.sh", traced + "-o ioctls.txt " + program + " >/dev/null\n" +
                                "last=$(grep -n TCSETS ioctls.txt | tail -n 1 | cut -d: -f1)\n" +
                                traced + "-o /dev/null -e inject=ioctl:error=" + refused.error +
                                ":when=$last" + refused.from + " " + program + " >/dev/null\n" +
                                "status=$?\n"
                                "stty -a >stty.txt\n"
                                "exit $status\n");
    start("sh restore.sh");
    ASSERT_EQ(waitForExit(), 0);
    EXPECT_EQ(lineCount(readFile("QUIPZ.BBS")), bulletinLineCount);
    std::string settings = " " + readText("stty.txt");
    for (char& c : settings) {
        c = c == '\n' || c == ';' ? ' ' : c;
    }
    EXPECT_EQ(settings.find(" echo ") != std::string::npos, refused.echoes) << settings;
    EXPECT_EQ(settings.find(" -echo ") != std::string::npos, !refused.echoes) << settings;
}

INSTANTIATE_TEST_SUITE_P(Terminal, RefusedRestoreTest,
                         ::testing::Values(RefusedRestore{"BusyOnce", "EAGAIN", "", true},
                                           RefusedRestore{"BusyForGood", "EAGAIN", "+", false},
                                           RefusedRestore{"Failed", "EIO", "", false}),
                         [](const ::testing::TestParamInfo<RefusedRestore>& tested) {
                             return std::string(tested.param.name);
                         });

// Ctrl-Z hands the terminal back before the run stops; when it goes on, the
// terminal is set up again and the screen drawn anew.
TEST_F(PaneTest, CtrlZHandsTheTerminalBackAndResumingDrawsTheScreenAgain) {
    SKIP_FOR_WINDOWS("job control of POSIX shells");
    start(programCommand(binary));
    expectBannerDuringTheWait();
    pane.sendKeys("C-z");
    ASSERT_TRUE(pane.waitForTitle("quipz-stopped", 20s));
    PaneScreen screen = typeAndWaitForEcho("zz");
    EXPECT_EQ(screen.at(1, 1).foreground, defaultColour);
    EXPECT_EQ(screen.text(2, 1, 80), bannerRows()[1]);
    pane.sendKeys("Enter"); // the shell resumes the run in the foreground
    ASSERT_EQ(waitForExit(), 0);
    expectSplashScreen();
    EXPECT_EQ(lineCount(readFile("QUIPZ.BBS")), bulletinLineCount);
}

// Started in the background, the run must not touch the terminal (it would be
// stopped for it): it draws into memory and writes its bulletin.
TEST_F(PaneTest, ABackgroundRunLeavesTheTerminalAlone) {
    SKIP_FOR_WINDOWS("job control of POSIX shells");
    start(programCommand(binary) + " & wait $!");
    ASSERT_EQ(waitForExit(), 0);
    PaneScreen screen = pane.capture();
    for (std::size_t row = 1; row <= pane.height(); ++row) {
        EXPECT_EQ(screen.text(row, 1, 80), std::string(80, ' ')) << row;
    }
    EXPECT_EQ(lineCount(readFile("QUIPZ.BBS")), bulletinLineCount);
}

// Asked for its usage at a terminal, the program prints it where the shell
// prints, and draws nothing: the screen is not cleared, and no banner shows.
TEST_F(PaneTest, HelpPrintsTheUsageAndDrawsNoSplash) {
    before = "echo before";
    start(programCommand(binary) + " --help");
    ASSERT_EQ(waitForExit(), 0);
    PaneScreen screen = pane.capture();
    EXPECT_EQ(screen.text(1, 1, 6), "before");
    EXPECT_EQ(screen.text(2, 1, 33), "Usage: quipz [--help | --version]");
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));
}

TEST(NoTerminal, ARunWithoutAControllingTerminalWritesItsBulletin) {
    ScratchDir dir;
    writeFile("QUIPZ.TXT", "setup\r\npunch\r\n");
    RunResult result = runInDirectory(dir.path(), "exec setsid -w " + programCommand(binary));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(lineCount(readFile("QUIPZ.BBS")), bulletinLineCount);
}

} // namespace
