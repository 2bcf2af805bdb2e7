#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr bool windowsBuild = QUIPZ_WINDOWS_BUILD;

Request requestFor(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "quipz");
    return requestOf(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, OnlyTheExactWordAloneIsARequest) {
    struct Case {
        std::vector<const char*> arguments;
        Request request;
    };
    const Case cases[] = {
        {{}, Request::run},
        {{"--help"}, Request::usage},
        {{"--version"}, Request::version},
        // A board's event passes what it likes: none of it stops the run.
        {{"--help", "--version"}, Request::run},
        {{"--version", "x"}, Request::run},
        {{"x", "--help"}, Request::run},
        {{"-h"}, Request::run},
        {{"-V"}, Request::run},
        {{"--HELP"}, Request::run},
        {{"--help="}, Request::run},
        {{"--he"}, Request::run},
        {{"--versions"}, Request::run},
        {{"help"}, Request::run},
        {{""}, Request::run},
        // Windows' own way to ask for help; elsewhere a board's parameter.
        {{"/?"}, windowsBuild ? Request::usage : Request::run},
        {{"/?", "x"}, Request::run},
        {{"x", "/?"}, Request::run},
        {{"/h"}, Request::run},
        {{"-?"}, Request::run},
        {{"/?/?"}, Request::run},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* argument : c.arguments) {
            shown += std::string(" '") + argument + "'";
        }
        EXPECT_EQ(requestFor(c.arguments), c.request) << "arguments:" << shown;
    }
}

// The usage sends a sysop to what the system has: the manual page on
// Linux, the README beside the program on Windows, which has no manual.
TEST(CommandLine, TheUsageNamesWhereToReadMore) {
    std::span<const std::uint8_t> usage = answerText(Request::usage);
    const std::string text(usage.begin(), usage.end());
    EXPECT_EQ(text.rfind("Usage: quipz [--help | --version]\n", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find("See README.TXT") != std::string::npos, windowsBuild) << text;
    EXPECT_EQ(text.find("See quipz(1)") != std::string::npos, !windowsBuild) << text;
    EXPECT_EQ(text.find("/?") != std::string::npos, windowsBuild) << text;
}

} // namespace
