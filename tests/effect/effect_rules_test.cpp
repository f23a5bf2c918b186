// The effect's invariants and edge rules: fixed points, the entries the smoothing pass
// never touches, the fourth byte, and where a seed run may and may not land.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/effect/effect_test_support.h"

namespace {

std::vector<std::uint32_t> Snapshot()
{
    return {PixelField, PixelField + FieldWords};
}

struct UniformField {
    const char* name;
    std::uint32_t word;
};

class UniformFieldStays : public testing::TestWithParam<UniformField> {};

TEST_P(UniformFieldStays, UnderSmoothing)
{
    for (std::uint32_t& word : PixelField) {
        word = GetParam().word;
    }
    const auto before = Snapshot();
    DiffuseField();
    EXPECT_TRUE(SameField(PixelField, before.data()));
}

// The fourth byte rides along and must not disturb the fixed point.
const UniformField UniformFields[] = {
    {"Zero", 0x00000000},
    {"One", 0x00010101},
    {"Full", 0x00FFFFFF},
    {"FullUnderSetFourthByte", 0xA5FFFFFF},
    {"OneUnderFullFourthByte", 0xFF010101},
    {"ZeroUnderFullFourthByte", 0xFF000000},
};

INSTANTIATE_TEST_SUITE_P(Fields, UniformFieldStays, testing::ValuesIn(UniformFields),
                         [](const testing::TestParamInfo<UniformField>& info) {
                             return std::string(info.param.name);
                         });

TEST(DiffuseField, LeavesEntryZeroTopLineRestAndGuardAlone)
{
    FillRandomBytes(PixelField, 11);
    const auto before = Snapshot();
    DiffuseField();
    EXPECT_EQ(PixelField[0], before[0]);
    for (std::uint32_t k = FieldPixels - FieldWidth + 1; k < FieldWords; ++k) {
        ASSERT_EQ(PixelField[k], before[k]) << "entry " << k;
    }
    // The first and last smoothed entries do change for this field.
    EXPECT_NE(PixelField[1], before[1]);
    EXPECT_NE(PixelField[FieldPixels - FieldWidth], before[FieldPixels - FieldWidth]);
}

TEST(DiffuseField, NeverChangesTheFourthByte)
{
    FillRandomBytes(PixelField, 12);
    const auto before = Snapshot();
    for (int pass = 0; pass < 3; ++pass) {
        DiffuseField();
    }
    for (std::uint32_t k = 0; k < FieldWords; ++k) {
        ASSERT_EQ(PixelField[k] >> 24, before[k] >> 24) << "entry " << k;
    }
}

TEST(FrameStep, EntryZeroStaysBlackForever)
{
    ResetProgramEffect();
    for (int frame = 0; frame < LongRunFrames; ++frame) {
        FrameStep();
        ASSERT_EQ(PixelField[0], 0u) << "after frame " << frame + 1;
    }
}

struct SeedRun {
    std::uint32_t offset;
    std::uint32_t firstEntry;
    std::uint32_t lastEntry;
};

class SeedRunPlacement : public testing::TestWithParam<SeedRun> {};

// Every colour, over a field whose words all differ and have the fourth byte set: only
// the run's entries change, and they take the whole seed word.
TEST_P(SeedRunPlacement, WritesOnlyItsEntries)
{
    const SeedRun& run = GetParam();
    for (std::uint32_t colourIndex = 0; colourIndex < 4; ++colourIndex) {
        SCOPED_TRACE(testing::Message() << "colour " << colourIndex);
        for (std::uint32_t k = 0; k < FieldWords; ++k) {
            PixelField[k] = 0xC3000000u | k;
        }
        InjectSeed(colourIndex, run.offset);
        for (std::uint32_t k = 0; k < FieldWords; ++k) {
            const bool inRun = k >= run.firstEntry && k <= run.lastEntry;
            ASSERT_EQ(PixelField[k], inRun ? SeedColors[colourIndex] : 0xC3000000u | k)
                << "entry " << k;
        }
    }
}

const SeedRun SeedRuns[] = {
    {0, 51200, 51200},    // the guard entry alone; three pixels dropped
    {1, 51199, 51200},
    {2, 51198, 51200},
    {3, 51197, 51200},    // reaches the guard entry, drops none
    {4, 51196, 51199},    // the last run wholly on the top line
    {8, 51192, 51195},
    {255, 50945, 50948},  // column 0 of the top line is never seeded
};

INSTANTIATE_TEST_SUITE_P(Offsets, SeedRunPlacement, testing::ValuesIn(SeedRuns),
                         [](const testing::TestParamInfo<SeedRun>& info) {
                             return "Offset" + std::to_string(info.param.offset);
                         });

TEST(InjectSeed, SeedColorsAreBlueGreenRedWhite)
{
    EXPECT_EQ(SeedColors[0], 0x000000FFu);
    EXPECT_EQ(SeedColors[1], 0x0000FF00u);
    EXPECT_EQ(SeedColors[2], 0x00FF0000u);
    EXPECT_EQ(SeedColors[3], 0x00FFFFFFu);
}

TEST(InjectSeed, IgnoresOutOfRangeArguments)
{
    struct Arguments {
        std::uint32_t colourIndex;
        std::uint32_t offset;
    };
    const Arguments cases[] = {
        {4, 8},            // no such colour
        {0xFFFFFFFF, 8},
        {0, 256},          // would land on the line below the top
        {0, 300},
        {0, FieldPixels},  // would land on entry 0
        {0, 0xFFFFFFFF},   // would wrap past the guard
        {4, 256},
    };
    for (const Arguments& arguments : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << arguments.colourIndex << " offset "
                                        << arguments.offset);
        FillRandomBytes(PixelField, 13);
        const auto before = Snapshot();
        InjectSeed(arguments.colourIndex, arguments.offset);
        EXPECT_TRUE(SameField(PixelField, before.data()));
    }
}

}  // namespace
