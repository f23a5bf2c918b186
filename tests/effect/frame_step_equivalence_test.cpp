// The optimised frame step against the literal reference, word for word over the whole
// field (guard entry included) after every frame.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/effect/effect_test_support.h"

namespace {

void ExpectSameFrames(LiteralEffect& literal, int frames)
{
    for (int frame = 1; frame <= frames; ++frame) {
        FrameStep();
        LiteralFrameStep(literal);
        ASSERT_EQ(RandomSeed, literal.seed) << "after frame " << frame;
        ASSERT_TRUE(SameField(PixelField, literal.field)) << "after frame " << frame;
    }
}

TEST(FrameStepEquivalence, FromStart)
{
    ResetProgramEffect();
    auto literal = NewLiteralEffect();
    ExpectSameFrames(*literal, LongRunFrames);
}

TEST(FrameStepEquivalence, FromRandomBytes)
{
    auto literal = NewLiteralEffect();
    FillRandomBytes(literal->field, 2024);
    literal->seed = 0x9E3779B9;
    std::memcpy(PixelField, literal->field, sizeof PixelField);
    RandomSeed = literal->seed;
    ExpectSameFrames(*literal, LongRunFrames);
}

// Fields that push the carries to their limits: bytes at or near 255 everywhere, and
// bytes that jump between the extremes from entry to entry.
struct Pattern {
    const char* name;
    std::uint32_t (*word)(std::uint32_t entry);
};

class PatternedFieldEquivalence : public testing::TestWithParam<Pattern> {};

TEST_P(PatternedFieldEquivalence, AgreesWithLiteral)
{
    auto literal = NewLiteralEffect();
    for (std::uint32_t k = 0; k < FieldWords; ++k) {
        literal->field[k] = GetParam().word(k);
    }
    std::memcpy(PixelField, literal->field, sizeof PixelField);
    RandomSeed = literal->seed = 7;
    // One pass on its own first, then frames.
    DiffuseField();
    LiteralDiffuseField(*literal);
    ASSERT_TRUE(SameField(PixelField, literal->field)) << "after one pass";
    ExpectSameFrames(*literal, 200);
}

const Pattern Patterns[] = {
    {"AllBytesFull", [](std::uint32_t) { return 0xFFFFFFFFu; }},
    {"BytesNearFull",
     [](std::uint32_t k) { return 0xFAFAFAFAu + ((k * 0x01030507u) & 0x05050505u); }},
    {"AlternatingEmptyAndFull",
     [](std::uint32_t k) { return k % 2 == 0 ? 0x00000000u : 0xFFFFFFFFu; }},
    {"ColoursAgainstEachOther",
     [](std::uint32_t k) { return (k % 3 == 0 ? 0x00FF00FFu : 0x0000FF00u) | (k << 24); }},
};

INSTANTIATE_TEST_SUITE_P(Fields, PatternedFieldEquivalence, testing::ValuesIn(Patterns),
                         [](const testing::TestParamInfo<Pattern>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
