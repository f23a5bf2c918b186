// Helpers shared by the effect tests: resetting the program's effect state, building
// literal references and comparing fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "effect/pixel_field.h"
#include "tests/effect/literal_frame_step.h"

inline constexpr std::uint32_t FieldWords = FieldPixels + 1;

// Frames for the long runs. Under a sanitizer a frame costs hundreds of times more, and
// a few hundred frames already take every path of the code there.
#ifdef EFFECT_TESTS_UNDER_SANITIZER
inline constexpr int LongRunFrames = 200;
#else
inline constexpr int LongRunFrames = 3000;
#endif

// The program's state as at process start.
inline void ResetProgramEffect()
{
    std::memset(PixelField, 0, sizeof PixelField);
    RandomSeed = 0;
}

// A literal reference as at process start.
inline std::unique_ptr<LiteralEffect> NewLiteralEffect()
{
    auto effect = std::make_unique<LiteralEffect>();
    std::memset(effect.get(), 0, sizeof(LiteralEffect));
    return effect;
}

// Fills all words, fourth bytes and guard entry included, with random bytes.
inline void FillRandomBytes(std::uint32_t* field, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    for (std::uint32_t k = 0; k < FieldWords; ++k) {
        field[k] = static_cast<std::uint32_t>(generator());
    }
}

// Image entries (not the guard) with any colour byte non-zero.
inline std::uint32_t CountLitEntries(const std::uint32_t* field)
{
    std::uint32_t count = 0;
    for (std::uint32_t k = 0; k < FieldPixels; ++k) {
        count += (field[k] & 0x00FFFFFF) != 0 ? 1 : 0;
    }
    return count;
}

inline std::uint32_t LowestLitEntry(const std::uint32_t* field)
{
    std::uint32_t k = 0;
    while (k < FieldPixels && (field[k] & 0x00FFFFFF) == 0) {
        ++k;
    }
    return k;
}

inline testing::AssertionResult SameField(const std::uint32_t* actual,
                                          const std::uint32_t* expected)
{
    if (std::memcmp(actual, expected, FieldWords * sizeof actual[0]) == 0) {
        return testing::AssertionSuccess();
    }
    for (std::uint32_t k = 0; k < FieldWords; ++k) {
        if (actual[k] != expected[k]) {
            return testing::AssertionFailure()
                   << "entry " << k << " is 0x" << std::hex << actual[k] << ", expected 0x"
                   << expected[k];
        }
    }
    return testing::AssertionSuccess();
}
