// The effect's known figures from a fresh start, checked on the program's frame step and
// on the literal reference alike.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/effect/effect_test_support.h"

namespace {

// The ranges alternate as a frame draws them, 4 for a colour and then 256 for an offset, so the
// six results are the first three pairs expected of the frames below: (0, 8), (3, 51), (1, 171).
TEST(RandomSource, DrawsFromSeedZero)
{
    struct Draw {
        std::uint32_t range;
        std::uint32_t result;
    };
    const Draw draws[] = {{4, 0}, {256, 8}, {4, 3}, {256, 51}, {4, 1}, {256, 171}};

    RandomSeed = 0;
    auto literal = NewLiteralEffect();
    for (const Draw& draw : draws) {
        SCOPED_TRACE(testing::Message() << "range " << draw.range);
        EXPECT_EQ(RandomInt(draw.range), draw.result);
        EXPECT_EQ(LiteralRandomInt(*literal, draw.range), draw.result);
    }
}

// Right after a frame its seed run is on the top line (and the guard entry), so the run
// shows which colour and offset the frame drew, and in which order.
TEST(FrameStep, FirstTenFramesDrawColourThenOffset)
{
    struct FrameDraw {
        std::uint32_t colourIndex;
        std::uint32_t offset;
    };
    // One running sequence: each frame continues from the seed and field the previous one left, so
    // rows cannot be reordered or checked alone.
    const FrameDraw frames[] = {{0, 8},   {3, 51}, {1, 171}, {1, 41}, {1, 108},
                                {0, 121}, {0, 215}, {0, 75}, {3, 94}, {3, 83}};

    ResetProgramEffect();
    for (const FrameDraw& frame : frames) {
        SCOPED_TRACE(testing::Message() << "colour " << frame.colourIndex << " offset "
                                        << frame.offset);
        FrameStep();
        // Offset 8 gives entries 51192 to 51195. No offset listed is below 4, so these runs stay
        // short of the guard entry.
        for (std::uint32_t entry = FieldPixels - frame.offset;
             entry < FieldPixels - frame.offset + 4; ++entry) {
            EXPECT_EQ(PixelField[entry], SeedColors[frame.colourIndex]) << "entry " << entry;
        }
    }
}

enum class Measure {
    Words,      // the words from `entry` on
    LitCount,   // image entries with any colour byte set
    LowestLit,  // the lowest such entry
};

// `entry` counts only for Words; the other two measures expect a single value.
struct FieldFigure {
    const char* name;
    int frames;
    Measure measure;
    std::uint32_t entry;
    std::vector<std::uint32_t> expected;
};

// Words reads as many entries as the figure expects, so `entry` plus that count must not exceed
// FieldWords; 51196 with five words ends exactly on the guard. The pointer pair copies a range,
// while the braced counts below make a vector of one element.
std::vector<std::uint32_t> Observe(const FieldFigure& figure, const std::uint32_t* field)
{
    switch (figure.measure) {
    case Measure::Words:
        return {field + figure.entry, field + figure.entry + figure.expected.size()};
    case Measure::LitCount:
        return {CountLitEntries(field)};
    case Measure::LowestLit:
        return {LowestLitEntry(field)};
    }
    return {};
}

class KnownFigures : public testing::TestWithParam<FieldFigure> {};

TEST_P(KnownFigures, HoldForProgramAndLiteral)
{
    const FieldFigure& figure = GetParam();
    ResetProgramEffect();
    auto literal = NewLiteralEffect();
    for (int frame = 0; frame < figure.frames; ++frame) {
        FrameStep();
        LiteralFrameStep(*literal);
    }
    // Each side is held to the constants, not to the other, so an error common to both still
    // shows.
    EXPECT_EQ(Observe(figure, PixelField), figure.expected) << "program";
    EXPECT_EQ(Observe(figure, literal->field), figure.expected) << "literal";
}

// The blue row at 50936 can be worked by hand, each entry using its already smoothed left
// neighbour: 255 >> 1 = 127 from above, then 127 + ((127 + 2) >> 3) = 143, then 145 twice; past
// the run only the left term remains, 18 and then 2. These six and the four seeded entries make
// the 10 lit ones.
const FieldFigure Figures[] = {
    {"FirstFrameSeedsBlueAtOffset8", 1, Measure::Words, 51192, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"FirstFrameLeavesRestOfTopLineAndGuard", 1, Measure::Words, 51196, {0, 0, 0, 0, 0}},
    {"FirstFrameSmoothsBlueIntoLineBelow", 1, Measure::Words, 50936,
     {127, 143, 145, 145, 18, 2}},
    {"FirstFrameLightsNothingElse", 1, Measure::LitCount, 0, {10}},
    {"SecondFrameSeedsWhiteAtOffset51", 2, Measure::Words, 51149,
     {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF}},
    {"Frame23SeedsRedPastTheImage", 23, Measure::Words, 51198,
     {0x00FF0000, 0x00FF0000, 0x00FF0000}},
    {"Frame23SmoothsTopLineStartFromGuard", 23, Measure::Words, 50944, {0x00950202}},
    {"LitAfter10Frames", 10, Measure::LitCount, 0, {498}},
    {"LitAfter23Frames", 23, Measure::LitCount, 0, {1867}},
    {"LitAfter50Frames", 50, Measure::LitCount, 0, {5657}},
    {"LitAfter100Frames", 100, Measure::LitCount, 0, {13029}},
    {"LowestLitAfter10Frames", 10, Measure::LowestLit, 0, {48847}},
};

// GoogleTest needs the names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(FromStart, KnownFigures, testing::ValuesIn(Figures),
                         [](const testing::TestParamInfo<FieldFigure>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
