// A test that cannot set up what it needs (a tool, a server, a privilege) skips, and says why;
// where CI is set, as on the CI machine, every test must run, and it fails instead. The test
// command counts the skipped tests at its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

// Ends the test (or its SetUp) as skipped, or failed under CI, with `why` streamed as a message:
// CANNOT_RUN("cannot start an Xvfb of depth " << depth);
#define CANNOT_RUN(why)                                                                    \
    if (std::getenv("CI") == nullptr)                                                      \
        GTEST_SKIP() << why;                                                               \
    else                                                                                   \
        FAIL() << why << " (CI is set: a test that cannot set up what it needs fails)"
