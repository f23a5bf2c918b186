// A literal transcription of the effect's rules, kept deliberately plain: the reference
// that the optimised frame step is checked and measured against. It works on its own
// field and seed, not on the program's globals.
#pragma once

#include <cstdint>

struct LiteralEffect {
    // The 256 x 200 image followed by the guard entry.
    std::uint32_t field[51201];
    std::uint32_t seed;
};

std::uint32_t LiteralRandomInt(LiteralEffect& effect, std::uint32_t range);
// Out-of-range arguments are ignored, as in the program.
void LiteralInjectSeed(LiteralEffect& effect, std::uint32_t colourIndex, std::uint32_t offset);
void LiteralDiffuseField(LiteralEffect& effect);
void LiteralFrameStep(LiteralEffect& effect);
