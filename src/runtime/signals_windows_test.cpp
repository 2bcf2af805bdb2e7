#include "runtime/io_status.h"
#include "runtime/signals.h"
#include "runtime/signals_windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace {

TEST(ConsoleEvents, CtrlBreakAndCtrlCSetTheFlagOnce) {
    for (DWORD event : {DWORD{CTRL_BREAK_EVENT}, DWORD{CTRL_C_EVENT}}) {
        EXPECT_TRUE(handleConsoleEvent(event)) << event;
        EXPECT_TRUE(takeInterrupt()) << event;
        EXPECT_FALSE(takeInterrupt()) << event;
    }
}

// The system calls the handler on a thread of its own.
TEST(ConsoleEvents, TheFlagSetOnAnotherThreadIsSeen) {
    std::thread system([] { handleConsoleEvent(CTRL_BREAK_EVENT); });
    system.join();
    EXPECT_TRUE(takeInterrupt());
}

TEST(ConsoleEvents, EventsItDoesNotKnowAreLeftToTheSystem) {
    EXPECT_FALSE(handleConsoleEvent(3));
    EXPECT_FALSE(takeInterrupt());
}

TEST(ConsoleEvents, ClosingLoggingOffAndShuttingDownEndTheRunWith255) {
    for (DWORD event :
         {DWORD{CTRL_CLOSE_EVENT}, DWORD{CTRL_LOGOFF_EVENT}, DWORD{CTRL_SHUTDOWN_EVENT}}) {
        EXPECT_EXIT(handleConsoleEvent(event), ::testing::ExitedWithCode(255), "") << event;
    }
}

// What the run leaves is tidied up before it goes: the new bulletin's file
// thrown away, then the console put back, each by the module that knows how.
TEST(ConsoleEvents, ClosingTheWindowTidiesUpThroughTheHooks) {
    EXPECT_EXIT(
        {
            watchSignals([] { std::fputs("discarded,", stderr); });
            setTerminalRestorer([] { std::fputs("put back.", stderr); });
            handleConsoleEvent(CTRL_CLOSE_EVENT);
        },
        ::testing::ExitedWithCode(255), "^discarded,put back\\.$");
}

} // namespace
