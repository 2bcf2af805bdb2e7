#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
        {{"/?"}, Request::run},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* argument : c.arguments) {
            shown += std::string(" '") + argument + "'";
        }
        EXPECT_EQ(requestFor(c.arguments), c.request) << "arguments:" << shown;
    }
}

} // namespace
