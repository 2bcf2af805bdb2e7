/*
 * Checks the Windows console host from three sides: its behaviour in a process without a console,
 * the cell built for a character and attribute, and the length of its waits. The cell test calls
 * consoleCell directly and needs no console. The wait test reads the performance counter around
 * hostSleep, the same clock that hostSleep measures by.
 */
#include "host/console_host.h"
#include "host/console_windows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A program started detached, or as a service, has no console to draw on.
TEST(Console, WithoutAConsoleTheScreenLivesInMemory) {
    // The statement runs in a child process, so FreeConsole leaves the test runner its own
    // console; the exit code carries the result back.
    EXPECT_EXIT(
        {
            FreeConsole();
            std::size_t rows = hostOpenTerminal();
            TextAttribute attribute = hostCursorAttribute();
            std::uint8_t cells[rowBytes] = {};
            hostShowScreen(ScreenImage{cells, 1, 0, 0}, true);
            hostCloseTerminal();
            std::exit(rows == 0 && attribute == 0x07 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Console, CellsShowCodePage437GlyphsWithoutBlinking) {
    struct Case {
        std::uint8_t character;
        TextAttribute attribute;
        WCHAR glyph;
        WORD shown;
    };
    // Attributes lose bit 7 alone: 0x9F & 0x7F gives 0x1F, and 0x80 gives 0x00.
    const Case cases[] = {
        {'A', 0x07, L'A', 0x07},    {0x00, 0x07, L' ', 0x07},   {0x01, 0x1F, 0x263A, 0x1F},
        {0x03, 0x4E, 0x2665, 0x4E}, {0xC4, 0x1F, 0x2500, 0x1F}, {0xD6, 0x1F, 0x2553, 0x1F},
        {0xBA, 0x9F, 0x2551, 0x1F}, {0xFE, 0xFF, 0x25A0, 0x7F}, {0x7F, 0x80, 0x2302, 0x00},
    };
    for (const Case& c : cases) {
        CHAR_INFO cell = consoleCell(c.character, c.attribute);
        EXPECT_EQ(cell.Char.UnicodeChar, c.glyph) << int{c.character};
        EXPECT_EQ(cell.Attributes, c.shown) << int{c.character};
    }
}

double millisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

// The start is read before hostSleep reads its own, so call overhead can only lengthen the result.
double timedSleep(std::uint32_t milliseconds) {
    LARGE_INTEGER start{};
    QueryPerformanceCounter(&start);
    hostSleep(milliseconds);
    return millisecondsSince(start);
}

// Never short; and not a scheduler tick (15.6 ms) long: the least overshoot
// of a few short waits shows the timer's resolution, whatever else the
// machine is doing meanwhile.
TEST(Console, TheWaitLastsItsTimeAndNoTickLonger) {
    EXPECT_GE(timedSleep(1000), 1000.0);
    double leastOvershoot = 1e9;
    for (int i = 0; i < 10; ++i) {
        double slept = timedSleep(10);
        EXPECT_GE(slept, 10.0);
        leastOvershoot = std::min(leastOvershoot, slept - 10.0);
    }
    EXPECT_LT(leastOvershoot, 4.0);
    // With 0 the end equals the starting count, so hostSleep leaves its loop without waiting.
    EXPECT_GE(timedSleep(0), 0.0);
}

} // namespace
