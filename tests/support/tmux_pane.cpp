/*
 * Drives a program in a tmux pane by running tmux commands through the shell and parsing what they
 * print. The commands reach the same server by its socket name, and the session that start creates
 * is the target of the later queries and keys, so start comes first. A capture becomes a grid of
 * cells by walking its bytes with a pen that colour sequences change. The waits repeat such
 * queries until the answer fits or time runs out.
 */
#include "tmux_pane.h"

#include "e2e_fixture.h"
#include "run_program.h"

#include <cctype>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// Gives an empty string if the command cannot be started, and drops its exit status, so callers
// see a failure only as missing output.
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

// Splits the parameters at the semicolons first and then applies the codes in order, because an
// indexed colour takes three of them. Codes not handled here leave the pen as it is.
void applySgr(const std::string& parameters, PaneCell& pen) {
    std::vector<int> codes;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = parameters.find(';', start);
        std::string part = parameters.substr(start, end - start);
        // An empty parameter counts as 0, so a bare ESC[m resets the pen.
        codes.push_back(part.empty() ? 0 : std::stoi(part));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        int code = codes[i];
        if (code == 0) {
            pen = PaneCell{};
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
            // The bright colours follow the eight plain ones: code 91 gives 9.
            pen.foreground = code - 90 + 8;
        } else if (code >= 100 && code <= 107) {
            pen.background = code - 100 + 8;
        } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
            (code == 38 ? pen.foreground : pen.background) = codes[i + 2];
            // Steps over the 5 and the colour index, so that they are not taken for codes
            // themselves: 38;5;12 sets foreground 12 and does not switch blink on.
            i += 2;
        }
    }
}

// Asks `shown` again and again until it says yes or `timeout` has passed;
// whether it said yes. A program in a pane draws, and sets the title, in its
// own time, and tmux shows nothing of that but what it is asked for now.
template <class Shown> bool pollUntil(std::chrono::milliseconds timeout, Shown shown) {
    // The pause comes after each refusal, and the time is checked before each question, so a
    // timeout of zero never asks at all.
    for (auto end = std::chrono::steady_clock::now() + timeout;
         std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
        if (shown()) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string PaneScreen::text(std::size_t row, std::size_t first, std::size_t last) const {
    std::string glyphs;
    for (std::size_t column = first; column <= last; ++column) {
        glyphs += at(row, column).glyph;
    }
    return glyphs;
}

bool PaneScreen::shows(std::size_t row, std::size_t first, const std::string& glyphs) const {
    // Counted in glyphs, not bytes: a line-drawing character is one cell.
    std::size_t count = 0;
    for (char byte : glyphs) {
        // UTF-8 continuation bytes have 10 as their top bits and are not counted: "╔═" is six
        // bytes but two glyphs.
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1u : 0u;
    }
    // The range is checked before text is called, since at does no checking of its own.
    if (row < 1 || row > rows.size() || first < 1 || first + count - 1 > rows[row - 1].size()) {
        return false;
    }
    return text(row, first, first + count - 1) == glyphs;
}

PaneScreen parseCapture(const std::string& captured, std::size_t width, std::size_t height) {
    PaneScreen screen;
    screen.rows.assign(height, std::vector<PaneCell>(width));
    PaneCell pen;
    std::size_t row = 0;
    std::size_t column = 0;
    for (std::size_t i = 0; i < captured.size() && row < height;) {
        unsigned char byte = static_cast<unsigned char>(captured[i]);
        if (byte == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
            // Digits and semicolons are not in the set, so this finds the letter that ends the
            // sequence. Only those ending in m change the pen; the others are skipped, and an
            // unfinished one uses up the rest of the capture.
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
        // The lead byte tells the length of the character: 0xE2, which starts a line-drawing
        // character, gives 3.
        std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        // Glyphs beyond the width are dropped, but their bytes are still stepped over. Cells the
        // capture does not reach keep the blank in default colours.
        if (column < width) {
            PaneCell cell = pen;
            cell.glyph = captured.substr(i, length);
            screen.rows[row][column] = cell;
        }
        ++column;
        i += length;
    }
    return screen;
}

TmuxPane::TmuxPane(const std::string& name) {
    // The server tmux starts, and so every program in its panes, takes the
    // environment of this process.
    setProgramEnvironment();
    // The process id keeps test processes that run at the same time on separate servers, and the
    // name does so within one process.
    socket_ = "quipz-" + std::to_string(getpid()) + "-" + name;
    // The socket name goes into shell commands unquoted, so anything but letters, digits and
    // hyphens becomes an underscore.
    for (char& c : socket_) {
        c = std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    }
}

TmuxPane::~TmuxPane() {
    tmux("kill-server");
}

std::string TmuxPane::tmux(const std::string& arguments) const {
    // The empty configuration file keeps a user's own tmux settings out of the tests.
    return output("LC_ALL=C.UTF-8 tmux -L " + socket_ + " -f /dev/null " + arguments +
                  " 2>/dev/null");
}

void TmuxPane::start(const std::string& directory, const std::string& script, std::size_t width,
                     std::size_t height) {
    width_ = width;
    height_ = height;
    // The options go in the same tmux call as the new session. With remain-on-exit the pane stays
    // after its script has ended and can still be captured, and the empty format keeps tmux's own
    // notice out of it.
    tmux("new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) +
         " -s e2e -c " + shellQuoted(directory) + " " + shellQuoted("sh " + script) +
         " \\; set-option -g remain-on-exit on \\; set-option -g remain-on-exit-format ''");
}

PaneScreen TmuxPane::capture() const {
    return parseCapture(tmux("capture-pane -p -e -N -t e2e"), width_, height_);
}

std::string TmuxPane::title() const {
    std::string text = tmux("display-message -p -t e2e '#{pane_title}'");
    return text.substr(0, text.find('\n'));
}

std::pair<std::size_t, std::size_t> TmuxPane::cursor() const {
    std::string position = tmux("display-message -p -t e2e '#{cursor_y} #{cursor_x}'");
    std::size_t blank = position.find(' ');
    // tmux counts from 0: "24 21" becomes row 25, column 22. If tmux prints nothing, stoul throws.
    return {std::stoul(position.substr(0, blank)) + 1, std::stoul(position.substr(blank + 1)) + 1};
}

void TmuxPane::sendKeys(const std::string& keys) const {
    // The keys are not quoted, so a caller can pass several key names, or options such as -l for
    // literal text.
    tmux("send-keys -t e2e " + keys);
}

PaneScreen TmuxPane::waitForText(std::size_t row, std::size_t first, const std::string& glyphs,
                                 std::chrono::milliseconds timeout) const {
    PaneScreen screen;
    pollUntil(timeout, [&] {
        // Assigned outside the lambda's own scope, so that the last capture is still there to
        // return after a timeout.
        screen = capture();
        return screen.shows(row, first, glyphs);
    });
    return screen;
}

bool TmuxPane::waitForTitle(const std::string& title, std::chrono::milliseconds timeout) const {
    return pollUntil(timeout, [&] { return this->title() == title; });
}

int TmuxPane::waitForExitTitle(const std::string& prefix, std::chrono::milliseconds timeout) const {
    // The tests' shells print the exit status into the title once the
    // program has ended: tmux can lose the status of a pane's command.
    std::string shown;
    // rfind from position 0 can match only at the start of the title. The title that matched is
    // kept, so the number is read from that same answer.
    if (!pollUntil(timeout, [&] { return (shown = title()).rfind(prefix, 0) == 0; })) {
        return -1;
    }
    // With the prefix "view-exit:", the title "view-exit:130" gives 130.
    return std::stoi(shown.substr(prefix.size()));
}
