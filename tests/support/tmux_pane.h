// Test support: a program run in a tmux pane of its own server, and the
// pane's cells read back with their colours.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

/// Colours as tmux reports them: 0-15, or the terminal's default.
inline constexpr int defaultColour = -1;

struct PaneCell {
    std::string glyph = " "; ///< UTF-8
    int foreground = defaultColour;
    int background = defaultColour;
    bool blink = false;
};

struct PaneScreen {
    std::vector<std::vector<PaneCell>> rows; // from 0

    /// Rows and columns from 1.
    const PaneCell& at(std::size_t row, std::size_t column) const {
        return rows[row - 1][column - 1];
    }
    /// The glyphs of `row`, columns `first` to `last` (from 1).
    std::string text(std::size_t row, std::size_t first, std::size_t last) const;
    /// Whether UTF-8 `glyphs` show on `row` from column `first` (from 1).
    bool shows(std::size_t row, std::size_t first, const std::string& glyphs) const;
};

/// Reads `capture-pane -p -e -N` output into cells. tmux carries the colours
/// on from one row to the next and leaves out cells never written.
PaneScreen parseCapture(const std::string& captured, std::size_t width, std::size_t height);

class TmuxPane {
  public:
    /// A tmux server of its own, named after `name`, so that tests run side
    /// by side.
    explicit TmuxPane(const std::string& name);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    /// Runs `script` (a file of shell commands) with sh in `directory`, in a
    /// pane of `width` x `height`.
    void start(const std::string& directory, const std::string& script, std::size_t width,
               std::size_t height);
    /// Runs tmux with `arguments` on this pane's server; gives its output.
    std::string tmux(const std::string& arguments) const;
    PaneScreen capture() const;
    std::string title() const;
    /// The pane's size, as started.
    std::size_t width() const { return width_; }
    std::size_t height() const { return height_; }
    /// Row and column of the pane's cursor, from 1.
    std::pair<std::size_t, std::size_t> cursor() const;
    void sendKeys(const std::string& keys) const;

    /// Captures the pane until UTF-8 `glyphs` show on `row` from column
    /// `first`, for up to `timeout`: the screen that shows them, or else the
    /// last one captured.
    PaneScreen waitForText(std::size_t row, std::size_t first, const std::string& glyphs,
                           std::chrono::milliseconds timeout) const;
    /// Whether the pane's title becomes `title` within `timeout`.
    bool waitForTitle(const std::string& title, std::chrono::milliseconds timeout) const;
    /// The number that follows `prefix` in the pane's title once the title
    /// begins with it; -1 if it does not within `timeout`.
    int waitForExitTitle(const std::string& prefix, std::chrono::milliseconds timeout) const;

  private:
    std::string socket_;
    std::size_t width_ = 80;
    std::size_t height_ = 25;
};
