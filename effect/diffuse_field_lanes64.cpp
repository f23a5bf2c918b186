// The smoothing pass in 64-byte vectors (AVX-512BW): sixteen segments to a vector. Only these
// functions are compiled for AVX-512BW, and they run only where the processor has it
// (pass_choice.cpp).
#include "effect/diffuse_field_path.h"

#if PLASMA_EFFECT_WIDE_LANES

#include <cstdint>

namespace {
constexpr std::uint32_t LaneBytes = 64;
// One vector: sixteen segments already keep the processor busy while the chain waits; two
// measured no faster, and slower for 32-bit x86, whose eight vector registers hold less than
// one vector's transpose.
constexpr std::uint32_t VectorCount = 1;
}  // namespace

#define LANES_FUNCTION inline __attribute__((target("avx512bw")))
#include "effect/diffuse_field_lanes.h"

__attribute__((target("avx512bw"))) void DiffuseFieldIn64ByteLanes()
{
    SmoothInLanes();
}

#endif
