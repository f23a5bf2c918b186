// Which forms of the smoothing pass a build compiles. Compilers with GCC's vector extensions
// (GCC, Clang, MinGW) run the pass in independent segments side by side in vector lanes
// (diffuse_field_lanes.h): in 16-byte vectors everywhere, and on x86 also in 32-byte (AVX2) and
// 64-byte ones (AVX-512BW), compiled for those processors alone and chosen when the program
// starts (pass_choice.cpp). Others, Visual C++ among them, run the plain blocked form
// (diffuse_field_blocks.cpp). Defining PLASMA_EFFECT_PLAIN_PASS selects the plain form
// everywhere, so that it is built and tested here too.
#pragma once

#if defined(__GNUC__) && !defined(PLASMA_EFFECT_PLAIN_PASS)
#define PLASMA_EFFECT_PASS_IN_LANES 1
#else
#define PLASMA_EFFECT_PASS_IN_LANES 0
#endif

#if PLASMA_EFFECT_PASS_IN_LANES && (defined(__i386__) || defined(__x86_64__))
#define PLASMA_EFFECT_WIDE_LANES 1
#else
#define PLASMA_EFFECT_WIDE_LANES 0
#endif

// The forms, each a whole pass over PixelField as DiffuseField describes it.
#if PLASMA_EFFECT_PASS_IN_LANES
void DiffuseFieldIn16ByteLanes();
#else
void DiffuseFieldInBlocks();
#endif
#if PLASMA_EFFECT_WIDE_LANES
void DiffuseFieldIn32ByteLanes();  // only where the processor has AVX2
void DiffuseFieldIn64ByteLanes();  // only where the processor has AVX-512BW
#endif
