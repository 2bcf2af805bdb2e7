// Test double of the console's host: records what the console asks of the
// terminal instead of drawing, so the screen model is tested without one.
#pragma once

#include "screen/console.h"

#include <cstdint>
#include <vector>

/// One call of hostShowScreen: the screen as it was handed over.
struct ShownFrame {
    std::vector<std::uint8_t> cells;
    ScreenPosition cursor; // from 1
    bool clearFirst;
    TextAttribute clearedAttribute;
};

struct FakeHost {
    std::size_t terminalRows = 0;         ///< what hostOpenTerminal gives
    TextAttribute cursorAttribute = 0x07; ///< what hostCursorAttribute gives
    bool breakPressed = false;            ///< what hostTakeBreak gives once
    bool breakDuringSleep = false;        ///< Ctrl-Break is pressed while the console waits
    std::vector<ShownFrame> frames;
    std::vector<std::uint32_t> sleeps;
    /// How many frames had been shown when each sleep began.
    std::vector<std::size_t> framesBeforeSleep;
    int bells = 0;
    int typeAheadDrops = 0;
    int closes = 0;
};

/// The one fake host of the test program; tests reset it with `fakeHost = {}`.
extern FakeHost fakeHost;
