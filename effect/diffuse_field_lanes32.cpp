// The smoothing pass in 32-byte vectors (AVX2): eight segments to a vector. Only these functions
// are compiled for AVX2, and they run only where the processor has it (pass_choice.cpp).
#include "effect/diffuse_field_path.h"

#if PLASMA_EFFECT_WIDE_LANES

#include <cstdint>

namespace {
constexpr std::uint32_t LaneBytes = 32;
// Two vectors, as for 16 bytes: one alone leaves the chain's latency showing (about 1.5 times as
// slow here); three measured no faster.
constexpr std::uint32_t VectorCount = 2;
}  // namespace

#define LANES_FUNCTION inline __attribute__((target("avx2")))
#include "effect/diffuse_field_lanes.h"

__attribute__((target("avx2"))) void DiffuseFieldIn32ByteLanes()
{
    SmoothInLanes();
}

#endif
