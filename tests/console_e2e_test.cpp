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

#include "run_program.h"
#include "screen/splash.h"
#include "temp_dir.h"
#include "textmode/code_page_437.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string binary = QUIPZ_BINARY;
const std::string interruptAtQuipOpen = QUIPZ_INTERRUPT_AT_QUIP_OPEN;
const std::string launcher = QUIPZ_LAUNCHER;
constexpr bool windowsProgram = QUIPZ_WINDOWS_PROGRAM;

// The command that runs the program: a Windows build's through its launcher
// (wine), which the shell in the pane execs, so that an interrupt reaches
// wine and no shell waits between the pane and the program; any other
// build's as programCommand starts it.
std::string program() {
    return launcher.empty() ? programCommand(binary)
                            : shellQuoted(launcher) + " " + shellQuoted(binary);
}

// What only a POSIX program's signals and job control show.
#define SKIP_FOR_WINDOWS(why)                                                                      \
    if (windowsProgram) {                                                                          \
        GTEST_SKIP() << why;                                                                       \
    }

// Colours as tmux reports them: 0-15, or the terminal's default.
constexpr int defaultColour = -1;
constexpr int black = 0;
constexpr int lightGrey = 7;
constexpr int blue = 4;
constexpr int yellow = 11;
constexpr int white = 15;

// The colours the set-up attribute, light grey on black, shows in. wine's
// console draws its default attribute in the terminal's own colours.
constexpr int setUpForeground = windowsProgram ? defaultColour : lightGrey;
constexpr int setUpBackground = windowsProgram ? defaultColour : black;

struct Cell {
    std::string glyph = " ";
    int foreground = defaultColour;
    int background = defaultColour;
    bool blink = false;
};

struct Screen {
    std::vector<std::vector<Cell>> rows; // from 0

    const Cell& at(std::size_t row, std::size_t column) const { return rows[row - 1][column - 1]; }
    /// The glyphs of `row`, columns `first` to `last` (from 1).
    std::string text(std::size_t row, std::size_t first = 1, std::size_t last = 80) const {
        std::string glyphs;
        for (std::size_t column = first; column <= last; ++column) {
            glyphs += at(row, column).glyph;
        }
        return glyphs;
    }
};

std::string output(const std::string& command) {
    std::string result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.append(buffer, got);
    }
    pclose(pipe);
    return result;
}

void applySgr(const std::string& parameters, Cell& pen) {
    std::vector<int> codes;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = parameters.find(';', start);
        std::string part = parameters.substr(start, end - start);
        codes.push_back(part.empty() ? 0 : std::stoi(part));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        int code = codes[i];
        if (code == 0) {
            pen = Cell{};
        } else if (code == 5) {
            pen.blink = true;
        } else if (code == 25) {
            pen.blink = false;
        } else if (code >= 30 && code <= 37) {
            pen.foreground = code - 30;
        } else if (code == 39) {
            pen.foreground = defaultColour;
        } else if (code >= 40 && code <= 47) {
            pen.background = code - 40;
        } else if (code == 49) {
            pen.background = defaultColour;
        } else if (code >= 90 && code <= 97) {
            pen.foreground = code - 90 + 8;
        } else if (code >= 100 && code <= 107) {
            pen.background = code - 100 + 8;
        } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
            (code == 38 ? pen.foreground : pen.background) = codes[i + 2];
            i += 2;
        }
    }
}

// Reads `capture-pane -p -e -N` output into cells. tmux carries the colours
// on from one row to the next and leaves out cells never written.
Screen parseCapture(const std::string& captured, std::size_t width, std::size_t height) {
    Screen screen;
    screen.rows.assign(height, std::vector<Cell>(width));
    Cell pen;
    std::size_t row = 0;
    std::size_t column = 0;
    for (std::size_t i = 0; i < captured.size() && row < height;) {
        unsigned char byte = static_cast<unsigned char>(captured[i]);
        if (byte == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
            std::size_t end = captured.find_first_of("ABCDEFGHJKSTfmsu", i + 2);
            if (end != std::string::npos && captured[end] == 'm') {
                applySgr(captured.substr(i + 2, end - i - 2), pen);
            }
            i = end == std::string::npos ? captured.size() : end + 1;
            continue;
        }
        if (byte == '\n') {
            ++row;
            column = 0;
            ++i;
            continue;
        }
        std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        if (column < width) {
            Cell cell = pen;
            cell.glyph = captured.substr(i, length);
            screen.rows[row][column] = cell;
        }
        ++column;
        i += length;
    }
    return screen;
}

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

// A complete bulletin has 23 lines.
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
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        socket = std::string("quipz-e2e-") + std::to_string(getpid()) + "-" + info->name();
        for (char& c : socket) {
            c = std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
        }
        writeFile("QUIPZ.TXT", "Why did the modem blush?\r\nIt saw the router's ports.\r\n");
    }
    void TearDown() override { tmux("kill-server"); }

    std::string tmux(const std::string& arguments) {
        return output("LC_ALL=C.UTF-8 tmux -L " + socket + " -f /dev/null " + arguments +
                      " 2>/dev/null");
    }

    /// Starts `command` (the program and how it runs) in a pane of
    /// `width` x `height`.
    void start(const std::string& command, std::size_t paneWidth = 80,
               std::size_t paneHeight = 25) {
        width = paneWidth;
        height = paneHeight;
        // Job control gives the program a process group of its own in the
        // terminal's foreground, as an interactive shell does; Ctrl-Z can
        // stop it there, and the shell's "fg" resumes it.
        // wine gives a program a console on the terminal only while standard
        // output or standard error is the terminal: a Windows build's error
        // output stays there, so that a run with its output redirected still
        // has its console (which a Windows console keeps anyway).
        const char* stderrAway = windowsProgram ? "" : "exec 2>/dev/null\n";
        writeFile("run.sh", "trap : INT\n" + std::string(stderrAway) +
                                "set -m\n"
                                "export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0\n" +
                                before + "\n" + "sh -c 'echo $$ >quipz.pid; exec \"$@\"' sh " +
                                command +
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
        tmux("new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) +
             " -s e2e -c " + shellQuoted(dir.path()) + " 'sh run.sh'" +
             " \\; set-option -g remain-on-exit on \\; set-option -g remain-on-exit-format ''");
    }

    Screen capture() { return parseCapture(tmux("capture-pane -p -e -N -t e2e"), width, height); }

    std::string title() {
        std::string text = tmux("display-message -p -t e2e '#{pane_title}'");
        return text.substr(0, text.find('\n'));
    }

    /// The exit status once the program has ended, -1 if it does not end.
    int waitForExit() {
        for (auto end = Clock::now() + 20s; Clock::now() < end; std::this_thread::sleep_for(20ms)) {
            std::string shown = title();
            if (shown.rfind("quipz-exit:", 0) == 0) {
                ended = Clock::now();
                return std::stoi(shown.substr(11));
            }
        }
        return -1;
    }

    /// The first screen that shows the banner's top row, read while the
    /// program waits; fails the test when it never comes.
    Screen waitForBanner() {
        for (auto end = Clock::now() + 20s; Clock::now() < end; std::this_thread::sleep_for(10ms)) {
            Screen screen = capture();
            if (screen.text(1) == bannerRows()[0]) {
                return screen;
            }
        }
        ADD_FAILURE() << "the banner never showed";
        return capture();
    }

    /// Waits until the status line shows; fails the test when it never does.
    void waitForStatusLine() {
        std::string status = utf8(splashStatusText);
        for (auto end = Clock::now() + 20s; Clock::now() < end; std::this_thread::sleep_for(10ms)) {
            if (capture().text(8, 1, splashStatusText.size()) == status) {
                return;
            }
        }
        ADD_FAILURE() << "the status line never showed";
    }

    /// Row and column of the terminal's cursor, from 1.
    std::pair<std::size_t, std::size_t> cursor() {
        std::string position = tmux("display-message -p -t e2e '#{cursor_y} #{cursor_x}'");
        std::size_t blank = position.find(' ');
        return {std::stoul(position.substr(0, blank)) + 1,
                std::stoul(position.substr(blank + 1)) + 1};
    }

    int programPid() {
        Bytes pid = readFile("quipz.pid");
        return std::stoi(std::string(pid.begin(), pid.end()));
    }

    /// Types `text` into the pane and gives the screen once the terminal has
    /// echoed it at `row`, column 1.
    Screen typeAndWaitForEcho(const std::string& text, std::size_t row = 1) {
        tmux("send-keys -t e2e -l " + text);
        Screen screen;
        for (auto end = Clock::now() + 10s; Clock::now() < end; std::this_thread::sleep_for(20ms)) {
            screen = capture();
            if (screen.text(row, 1, text.size()) == text) {
                return screen;
            }
        }
        ADD_FAILURE() << "no echo of " << text;
        return screen;
    }

    bool waitForTitle(const std::string& text) {
        for (auto end = Clock::now() + 20s; Clock::now() < end; std::this_thread::sleep_for(20ms)) {
            if (title() == text) {
                return true;
            }
        }
        return false;
    }

    void expectBanner(const Screen& screen) {
        std::vector<std::string> rows = bannerRows();
        for (std::size_t row = 1; row <= 4; ++row) {
            EXPECT_EQ(screen.text(row), rows[row - 1]) << "row " << row;
            for (std::size_t column = 1; column <= 80; ++column) {
                const Cell& cell = screen.at(row, column);
                ASSERT_EQ(cell.foreground, white) << row << "," << column;
                ASSERT_EQ(cell.background, blue) << row << "," << column;
                ASSERT_FALSE(cell.blink) << row << "," << column;
            }
        }
    }

    /// Columns 1-80 of rows `first` to `last` are blanks in the set-up
    /// colours, and every column right of 80 a blank in the terminal's own
    /// colours: nothing else drawn.
    void expectBlankRows(const Screen& screen, std::size_t first, std::size_t last) {
        for (std::size_t row = first; row <= last; ++row) {
            for (std::size_t column = 1; column <= width; ++column) {
                const Cell& cell = screen.at(row, column);
                ASSERT_EQ(cell.glyph, " ") << row << "," << column;
                if (column <= 80) {
                    ASSERT_EQ(cell.foreground, setUpForeground) << row << "," << column;
                    ASSERT_EQ(cell.background, setUpBackground) << row << "," << column;
                }
            }
        }
        for (std::size_t row = 1; row < first; ++row) {
            for (std::size_t column = 81; column <= width; ++column) {
                ASSERT_EQ(screen.at(row, column).glyph, " ") << row << "," << column;
            }
        }
    }

    void expectStatusLine(const Screen& screen) {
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
        Screen screen = capture();
        expectBanner(screen);
        expectBlankRows(screen, 5, 7);
        expectStatusLine(screen);
        expectBlankRows(screen, 9, height);
        EXPECT_EQ(cursor(), std::make_pair(std::size_t{9}, std::size_t{1}));
    }

    /// The banner showed while the program waited, before the status line.
    void expectBannerDuringTheWait() {
        Screen screen = waitForBanner();
        expectBanner(screen);
        expectBlankRows(screen, 5, height);
        EXPECT_EQ(title().rfind("quipz-exit:", 0), std::string::npos);
    }

    ScratchDir dir;
    std::string before; ///< shell commands run in the pane before the program
    std::string socket;
    std::size_t width = 80;
    std::size_t height = 25;
    Clock::time_point started;
    Clock::time_point ended;
};

TEST_F(PaneTest, TheSplashScreenOn80By25) {
    start(program());
    expectBannerDuringTheWait();
    ASSERT_EQ(waitForExit(), 0);
    expectSplashScreen();
    EXPECT_EQ(lineCount(readFile("QUIPZ.BBS")), 23u);
}

// The pane is full of text beforehand: clearing takes all of it away, right
// of column 80 too.
TEST_F(PaneTest, TheSplashScreenOnALargerTerminal) {
    before = "i=0; while [ $i -lt 50 ]; do printf '%0120d' 0; i=$((i+1)); done";
    start(program(), 120, 50);
    expectBannerDuringTheWait();
    ASSERT_EQ(waitForExit(), 0);
    expectSplashScreen();
}

// A terminal narrower than 80 columns shows the left part of each row, and
// nothing wraps into the rows below.
TEST_F(PaneTest, ANarrowTerminalShowsTheLeftPartOfEachRow) {
    start(program(), 60, 20);
    ASSERT_EQ(waitForExit(), 0);
    Screen screen = capture();
    std::vector<std::string> banner = bannerRows();
    for (std::size_t row = 1; row <= 4; ++row) {
        EXPECT_EQ(screen.text(row, 1, 60), firstGlyphs(banner[row - 1], 60)) << row;
        EXPECT_EQ(screen.at(row, 60).background, blue) << row;
    }
    for (std::size_t row = 5; row <= height; ++row) {
        std::string expected = row == 8 ? utf8(splashStatusText) : "";
        expected.resize(60, ' ');
        EXPECT_EQ(screen.text(row, 1, 60), expected) << row;
    }
    EXPECT_EQ(cursor(), std::make_pair(std::size_t{9}, std::size_t{1}));
}

// Also under a wall clock held still: the one-second wait still runs. (wine's
// console, held still as well, would draw nothing: a Windows build runs on
// the real clock.)
TEST_F(PaneTest, StandardOutputRedirectedGetsNoneOfTheScreen) {
    const std::string clockHeldStill =
        windowsProgram
            ? ""
            : "env FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '2026-12-22 12:00:00.003' ";
    start(clockHeldStill + program() + " >out.txt");
    expectBannerDuringTheWait();
    ASSERT_EQ(waitForExit(), 0);
    EXPECT_GE(ended - started, 1000ms);
    expectSplashScreen();
    EXPECT_EQ(readFile("out.txt").size(), 0u);
    EXPECT_TRUE(fileExists("QUIPZ.BBS"));
}

TEST_F(PaneTest, CtrlCDuringTheWaitEndsTheRunAfterTheFirstLineEnd) {
    start(program());
    expectBannerDuringTheWait();
    tmux("send-keys -t e2e C-c");
    ASSERT_EQ(waitForExit(), 255);
    Screen screen = capture();
    EXPECT_EQ(screen.text(2, 1, 2), "^C");
    for (std::size_t column = 1; column <= 2; ++column) {
        EXPECT_EQ(screen.at(2, column).foreground, yellow);
        EXPECT_EQ(screen.at(2, column).background, black);
    }
    EXPECT_EQ(screen.text(2, 3, 80), bannerRows()[1].substr(std::string(" ║").size()));
    // wine leaves the terminal echoing: its own "^C" lands on the cursor's
    // cell during the wait, row 1, column 1, where Windows draws nothing.
    EXPECT_EQ(screen.text(1, windowsProgram ? 3 : 1),
              bannerRows()[0].substr(windowsProgram ? std::string(" ╓").size() : 0));
    EXPECT_EQ(screen.text(3), bannerRows()[2]);
    expectBlankRows(screen, 5, height);
    EXPECT_EQ(cursor(), std::make_pair(std::size_t{3}, std::size_t{1}));
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));
}

// Under an emulator, the emulator's own loader sees LD_PRELOAD first, says
// that it cannot load a library built for the target, and goes on; the
// target's loader then preloads it into the program.
TEST_F(PaneTest, CtrlBreakAfterTheStatusLineLeavesACompleteBulletinAndEndsWith255) {
    SKIP_FOR_WINDOWS("the interrupt comes from a preloaded library; the Windows console "
                     "host's tests call its event handler instead");
    start("env LD_PRELOAD=" + shellQuoted(interruptAtQuipOpen) + " " + program() + " >out.txt");
    ASSERT_EQ(waitForExit(), 255);
    Screen screen = capture();
    expectBanner(screen);
    expectStatusLine(screen);
    EXPECT_EQ(screen.text(9, 1, 2), "^C");
    EXPECT_EQ(screen.at(9, 1).foreground, yellow);
    expectBlankRows(screen, 10, height);
    EXPECT_EQ(cursor(), std::make_pair(std::size_t{10}, std::size_t{1}));
    EXPECT_EQ(lineCount(readFile("QUIPZ.BBS")), 23u);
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
    start(program());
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
    // Echoed where the console's cursor was, in the terminal's own colours.
    Screen screen = typeAndWaitForEcho("typed");
    EXPECT_EQ(screen.at(1, 1).foreground, defaultColour);
    EXPECT_EQ(screen.at(1, 1).background, defaultColour);
    EXPECT_EQ(screen.text(2), bannerRows()[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignalTest,
    ::testing::Values(EndingSignal{SIGTERM, false}, EndingSignal{SIGHUP, false},
                      EndingSignal{SIGQUIT, false}, EndingSignal{SIGPIPE, false},
                      EndingSignal{SIGUSR1, false}, EndingSignal{SIGUSR2, false},
                      EndingSignal{SIGALRM, false}, EndingSignal{SIGVTALRM, false},
                      EndingSignal{SIGPROF, false}, EndingSignal{SIGXCPU, false},
                      EndingSignal{SIGPWR, false}, EndingSignal{SIGSYS, false},
                      EndingSignal{SIGSTKFLT, false}, EndingSignal{SIGIO, false},
                      EndingSignal{SIGABRT, true}, EndingSignal{SIGSEGV, true}),
    [](const ::testing::TestParamInfo<EndingSignal>& tested) {
        const char* name = sigabbrev_np(tested.param.signal);
        return name != nullptr ? std::string(name) : "RT" + std::to_string(tested.param.signal);
    });

// A Ctrl-C pressed while the run is stuck on a file that never ends (input
// without a line end that never runs out; a FIFO nobody writes) ends the run
// at once, as one during the wait does; without it, the run would go on for
// ever. A file-size limit ends it with its report, and the terminal echoes.
class StuckRunTest : public PaneTest {
  protected:
    void expectCtrlCEndsIt() {
        start(program() + " >out.txt");
        waitForStatusLine();
        tmux("send-keys -t e2e C-c");
        ASSERT_EQ(waitForExit(), 255);
        Screen screen = capture();
        EXPECT_EQ(screen.text(9, 1, 2), "^C");
        EXPECT_EQ(readFile("out.txt").size(), 0u);
        EXPECT_FALSE(fileExists("QUIPZ.BBS"));
        typeAndWaitForEcho("typed", 10);
    }
};

TEST_F(StuckRunTest, CtrlCEndsARunOnAnEndlessQuipFile) {
    SKIP_FOR_WINDOWS("/dev/zero and POSIX signals");
    std::filesystem::remove("QUIPZ.TXT");
    ASSERT_EQ(symlink("/dev/zero", "QUIPZ.TXT"), 0);
    expectCtrlCEndsIt();
}

TEST_F(StuckRunTest, CtrlCEndsARunOnAQuipFileThatIsAFifoWithoutWriter) {
    SKIP_FOR_WINDOWS("a FIFO and POSIX signals");
    std::filesystem::remove("QUIPZ.TXT");
    ASSERT_EQ(mkfifo("QUIPZ.TXT", 0644), 0);
    expectCtrlCEndsIt();
}

TEST_F(PaneTest, AFileSizeLimitIsReportedAndTheTerminalEchoesAgain) {
    SKIP_FOR_WINDOWS("a POSIX resource limit");
    start("prlimit --fsize=1000 " + program() + " >out.txt");
    ASSERT_EQ(waitForExit(), 101);
    expectSplashScreen();
    Bytes report = readFile("out.txt");
    EXPECT_EQ(std::string(report.begin(), report.end()), "Runtime error 101 at 0004:0020.\r\n");
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));
    typeAndWaitForEcho("typed", 9);
}

// Ctrl-Z hands the terminal back before the run stops; when it goes on, the
// terminal is set up again and the screen drawn anew.
TEST_F(PaneTest, CtrlZHandsTheTerminalBackAndResumingDrawsTheScreenAgain) {
    SKIP_FOR_WINDOWS("job control of POSIX shells");
    start(program());
    expectBannerDuringTheWait();
    tmux("send-keys -t e2e C-z");
    ASSERT_TRUE(waitForTitle("quipz-stopped"));
    Screen screen = typeAndWaitForEcho("zz");
    EXPECT_EQ(screen.at(1, 1).foreground, defaultColour);
    EXPECT_EQ(screen.text(2), bannerRows()[1]);
    tmux("send-keys -t e2e Enter"); // the shell resumes the run in the foreground
    ASSERT_EQ(waitForExit(), 0);
    expectSplashScreen();
    EXPECT_EQ(lineCount(readFile("QUIPZ.BBS")), 23u);
}

// Started in the background, the run must not touch the terminal (it would be
// stopped for it): it draws into memory and writes its bulletin.
TEST_F(PaneTest, ABackgroundRunLeavesTheTerminalAlone) {
    SKIP_FOR_WINDOWS("job control of POSIX shells");
    start(program() + " & wait $!");
    ASSERT_EQ(waitForExit(), 0);
    Screen screen = capture();
    for (std::size_t row = 1; row <= height; ++row) {
        EXPECT_EQ(screen.text(row), std::string(80, ' ')) << row;
    }
    EXPECT_EQ(lineCount(readFile("QUIPZ.BBS")), 23u);
}

// Asked for its usage at a terminal, the program prints it where the shell
// prints, and draws nothing: the screen is not cleared, and no banner shows.
TEST_F(PaneTest, HelpPrintsTheUsageAndDrawsNoSplash) {
    before = "echo before";
    start(program() + " --help");
    ASSERT_EQ(waitForExit(), 0);
    Screen screen = capture();
    EXPECT_EQ(screen.text(1, 1, 6), "before");
    EXPECT_EQ(screen.text(2, 1, 33), "Usage: quipz [--help | --version]");
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));
}

TEST(NoTerminal, ARunWithoutAControllingTerminalWritesItsBulletin) {
    ScratchDir dir;
    writeFile("QUIPZ.TXT", "setup\r\npunch\r\n");
    RunResult result = runInDirectory(
        dir.path(), "export ASAN_OPTIONS=detect_leaks=0; exec setsid -w " + program());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(lineCount(readFile("QUIPZ.BBS")), 23u);
}

} // namespace
