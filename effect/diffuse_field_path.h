// Which of the two forms of the smoothing pass a build compiles. Compilers with GCC's vector
// extensions (GCC, Clang, MinGW) run the pass in independent segments side by side in vector
// lanes (diffuse_field_lanes.cpp); others, Visual C++ among them, run the plain blocked form
// (diffuse_field_blocks.cpp). Defining PLASMA_EFFECT_PLAIN_PASS selects the plain form
// everywhere, so that it is built and tested here too.
#pragma once

#if defined(__GNUC__) && !defined(PLASMA_EFFECT_PLAIN_PASS)
#define PLASMA_EFFECT_PASS_IN_LANES 1
#else
#define PLASMA_EFFECT_PASS_IN_LANES 0
#endif
