// The width of vector the smoothing pass runs in, chosen once when the program starts from what
// the processor reports: the widest that the build has and the processor runs.
#pragma once

#include <cstdint>

// The widths, in bytes: 16 (SSE2 on x86), 32 (AVX2) and 64 (AVX-512BW), where the compiler has
// GCC's vector extensions (16 alone off x86); 0 for the plain blocked form, the only one other
// compilers (Visual C++) build (see diffuse_field_path.h).
//
// The width DiffuseField runs in. Nothing in the program changes it after the start; tests and
// benchmarks set it to run another width that ProcessorRunsPass allows.
extern std::uint32_t PassVectorBytes;

// Whether this build has the pass in vectors of `vectorBytes`.
bool PassBuilt(std::uint32_t vectorBytes);

// Whether this build has it and the processor (with its operating system) runs it.
bool ProcessorRunsPass(std::uint32_t vectorBytes);
