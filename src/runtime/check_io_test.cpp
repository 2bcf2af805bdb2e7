/*
 * Checks the report's text for given codes and sites, then what checkIo does with and without a
 * pending code. Cases that end the process run inside EXPECT_EXIT, so the code and the console
 * closer they set stay in the child and do not reach later tests.
 */
#include "runtime/check_io.h"
#include "runtime/io_status.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

std::string report(std::uint8_t code, Site site) {
    // The array has no terminating NUL, so the string takes its length from the range.
    auto bytes = formatReport(code, site);
    return std::string(bytes.begin(), bytes.end());
}

TEST(Report, HasThreeDigitsAndTheSiteLocation) {
    EXPECT_EQ(report(2, Site::quipProbeOpen), "Runtime error 002 at 0002:0010.\r\n");
    EXPECT_EQ(report(5, Site::bulletinCreate), "Runtime error 005 at 0003:0010.\r\n");
    EXPECT_EQ(report(101, Site::bulletinClose), "Runtime error 101 at 0004:0020.\r\n");
    EXPECT_EQ(report(162, Site::splashLineEnd), "Runtime error 162 at 0001:0010.\r\n");
}

TEST(Report, EverySiteShowsItsOwnLocation) {
    std::set<std::string> seen;
    for (std::uint8_t site = 0; site < static_cast<std::uint8_t>(Site::count); ++site) {
        // The code stays at 4, so two reports can differ only in their location.
        std::string text = report(4, static_cast<Site>(site));
        EXPECT_EQ(text.size(), reportLength);
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
}

TEST(CheckIo, ReturnsWhenNothingIsPending) {
    clearPendingIoCode();
    checkIo(Site::quipOpen);
    SUCCEED();
}

TEST(CheckIo, EndsTheRunWithThePendingCode) {
    EXPECT_EXIT(
        {
            failIo(150);
            checkIo(Site::quipOpen);
        },
        ::testing::ExitedWithCode(150), "");
}

TEST(CheckIo, ClosesTheConsoleBeforeTheReport) {
    // A close that ends the run itself, as a pending Ctrl-Break does, leaves
    // no report behind.
    EXPECT_EXIT(
        {
            setConsoleCloser([] {
                std::fputs("console closed\n", stderr);
                // Status 255 shows that the closer ended the run; had it returned, haltWithReport
                // would have ended with 2.
                std::exit(255);
            });
            failIo(2);
            checkIo(Site::quipOpen);
        },
        ::testing::ExitedWithCode(255), "console closed");
}

} // namespace
