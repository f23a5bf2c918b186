// The widths of vector the smoothing pass can be built for (effect/pass_choice.h), each with a
// name and what the processor needs to run it: for the tests and benchmarks that run every width
// the processor runs and name the ones it cannot. Plain C++, no test framework.
#pragma once

#include <cstdint>

struct PassWidth {
    std::uint32_t vectorBytes;  // 0: the plain blocked form
    const char* name;           // as a test name: letters and digits
    const char* needs;          // what the processor must have
};

inline constexpr PassWidth PassWidths[] = {
    {0, "PlainForm", "nothing more"},
    {16, "In16ByteVectors", "SSE2"},
    {32, "In32ByteVectors", "AVX2"},
    {64, "In64ByteVectors", "AVX-512BW"},
};
