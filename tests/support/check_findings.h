// Test support: quipz-check's findings, read back.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

/// The line numbers of the "NAME:LINE: message" lines of `errors`, in
/// order; a line that is no finding on `name` fails the test.
inline std::vector<unsigned long> findingLines(const std::string& errors, const std::string& name) {
    std::vector<unsigned long> numbers;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line.rfind(name + ":", 0), 0u) << line;
        std::size_t colon = line.find(':', name.size() + 1);
        numbers.push_back(std::stoul(line.substr(name.size() + 1, colon)));
    }
    return numbers;
}
