// The smoothing pass in 16-byte vectors: four segments to a vector, for every processor the
// build is for (SSE2 on x86, SIMD128 in WebAssembly).
#include "effect/diffuse_field_path.h"

#if PLASMA_EFFECT_PASS_IN_LANES

#include <cstdint>

namespace {
constexpr std::uint32_t LaneBytes = 16;
// Two vectors give the processor enough independent chains to hide the chain's latency; more
// segments measured slower (more streams through the cache, and a larger scratch block).
constexpr std::uint32_t VectorCount = 2;
}  // namespace

#define LANES_FUNCTION inline
#include "effect/diffuse_field_lanes.h"

void DiffuseFieldIn16ByteLanes()
{
    SmoothInLanes();
}

#endif
