// What the program says on stderr when it cannot go on, for the tests that take from it what it
// needs (threads, memory).
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace plasma_tests {

// Every line of `error` names `program` and what it could not do.
inline void ExpectLinesSayingWhy(const std::string& program, const std::string& error)
{
    std::istringstream lines(error);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.starts_with(program + ": ")) << line;
        const bool why = line.find("cannot start") != std::string::npos ||
                         line.find("no memory") != std::string::npos || line.find("cannot go on") != std::string::npos;
        EXPECT_TRUE(why) << line;
    }
}

}  // namespace plasma_tests
