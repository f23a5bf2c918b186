#include "effect/pass_choice.h"

#include "effect/diffuse_field_path.h"
#include "effect/pixel_field.h"

namespace {

std::uint32_t WidestPass()
{
    const std::uint32_t widest[] = {64, 32, 16};
    for (const std::uint32_t vectorBytes : widest) {
        if (ProcessorRunsPass(vectorBytes)) {
            return vectorBytes;
        }
    }
    return 0;
}

}  // namespace

std::uint32_t PassVectorBytes = WidestPass();

bool PassBuilt(std::uint32_t vectorBytes)
{
    if (vectorBytes == 32 || vectorBytes == 64) {
        return PLASMA_EFFECT_WIDE_LANES;
    }
    return vectorBytes == (PLASMA_EFFECT_PASS_IN_LANES ? 16 : 0);
}

bool ProcessorRunsPass(std::uint32_t vectorBytes)
{
    if (!PassBuilt(vectorBytes)) {
        return false;
    }
#if PLASMA_EFFECT_WIDE_LANES
    // The processor's features as the compiler's run time reads them (the operating system's
    // saving of the wider registers included). Called before that run time's own start-up code
    // may have run, as here while the program's variables are set up, it must be told to look.
    __builtin_cpu_init();
    if (vectorBytes == 64) {
        return __builtin_cpu_supports("avx512bw");
    }
    if (vectorBytes == 32) {
        return __builtin_cpu_supports("avx2");
    }
#endif
    // The narrowest form runs on every processor the build is for.
    return true;
}

// A plain branch on the width chosen at the start.
void DiffuseField()
{
#if PLASMA_EFFECT_WIDE_LANES
    if (PassVectorBytes == 64) {
        DiffuseFieldIn64ByteLanes();
        return;
    }
    if (PassVectorBytes == 32) {
        DiffuseFieldIn32ByteLanes();
        return;
    }
#endif
#if PLASMA_EFFECT_PASS_IN_LANES
    DiffuseFieldIn16ByteLanes();
#else
    DiffuseFieldInBlocks();
#endif
}
