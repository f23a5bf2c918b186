// The optimised frame step against the literal reference, word for word over the whole
// field (guard entry included) after every frame, in every width of vector this build has the
// pass in and the processor runs, each chosen in turn (the width is in each test's name). A
// width the processor cannot run is no failure and no skipped test: a test of its own,
// PassWidthThisProcessorLacks.<width>, names it and checks that it is never chosen.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "effect/pass_choice.h"
#include "tests/effect/effect_test_support.h"
#include "tests/effect/hard_fields.h"
#include "tests/effect/pass_widths.h"

namespace {

// The widths this build has that the processor runs, or those it lacks.
std::vector<PassWidth> BuiltPassWidths(bool processorRuns)
{
    std::vector<PassWidth> built;
    for (const PassWidth& width : PassWidths) {
        if (PassBuilt(width.vectorBytes) && ProcessorRunsPass(width.vectorBytes) == processorRuns) {
            built.push_back(width);
        }
    }
    return built;
}

class PassWidthThisProcessorLacks : public testing::Test {
public:
    explicit PassWidthThisProcessorLacks(PassWidth width) : width_(width) {}
    void TestBody() override
    {
        std::printf("the pass %s did not run: this processor has no %s\n", width_.name, width_.needs);
        EXPECT_FALSE(ProcessorRunsPass(width_.vectorBytes));
        EXPECT_NE(PassVectorBytes, width_.vectorBytes) << "chosen at start";
    }

private:
    PassWidth width_;
};

const bool LackedWidthsNamed = [] {
    for (const PassWidth& width : BuiltPassWidths(false)) {
        testing::RegisterTest("PassWidthThisProcessorLacks", width.name, nullptr, nullptr, __FILE__, __LINE__,
                              [width]() -> testing::Test* { return new PassWidthThisProcessorLacks(width); });
    }
    return true;
}();

const PassWidth& WidthOf(const PassWidth& width)
{
    return width;
}

template <typename... Others>
const PassWidth& WidthOf(const std::tuple<PassWidth, Others...>& param)
{
    return std::get<0>(param);
}

// A test that runs the pass in the width of vector of its parameter; the width chosen at the
// start is put back afterwards.
template <typename Param>
class InPassWidth : public testing::TestWithParam<Param> {
protected:
    void SetUp() override { PassVectorBytes = WidthOf(this->GetParam()).vectorBytes; }
    void TearDown() override { PassVectorBytes = chosenAtStart; }

private:
    const std::uint32_t chosenAtStart = PassVectorBytes;
};

using FrameStepEquivalence = InPassWidth<PassWidth>;

std::string WidthName(const testing::TestParamInfo<PassWidth>& info)
{
    return info.param.name;
}

void ExpectSameFrames(LiteralEffect& literal, int frames)
{
    for (int frame = 1; frame <= frames; ++frame) {
        FrameStep();
        LiteralFrameStep(literal);
        ASSERT_EQ(RandomSeed, literal.seed) << "after frame " << frame;
        ASSERT_TRUE(SameField(PixelField, literal.field)) << "after frame " << frame;
    }
}

TEST_P(FrameStepEquivalence, FromStart)
{
    ResetProgramEffect();
    auto literal = NewLiteralEffect();
    ExpectSameFrames(*literal, LongRunFrames);
}

TEST_P(FrameStepEquivalence, FromRandomBytes)
{
    auto literal = NewLiteralEffect();
    FillRandomBytes(literal->field, 2024);
    literal->seed = 0x9E3779B9;
    std::memcpy(PixelField, literal->field, sizeof PixelField);
    RandomSeed = literal->seed;
    ExpectSameFrames(*literal, LongRunFrames);
}

// One pass and then frames from a field given word by word.
void ExpectSameFromField(const std::uint32_t* field)
{
    auto literal = NewLiteralEffect();
    std::memcpy(literal->field, field, sizeof literal->field);
    std::memcpy(PixelField, field, sizeof PixelField);
    RandomSeed = literal->seed = 7;
    DiffuseField();
    LiteralDiffuseField(*literal);
    ASSERT_TRUE(SameField(PixelField, literal->field)) << "after one pass";
    ExpectSameFrames(*literal, 200);
}

// The worst case for finding the carry into a stretch of the pass from a short run before it:
// runs from the lowest and the highest carry never meet, anywhere, in any colour, so every
// carry depends on the whole pass before it.
TEST_P(FrameStepEquivalence, CarryRunsThatNeverMeet)
{
    std::vector<std::uint32_t> field(FieldWords);
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        hard_fields::FillNonMeetingCarries(field.data(), seed);
        for (unsigned colour = 0; colour < 3; ++colour) {
            ASSERT_TRUE(hard_fields::CarryRunsNeverMeet(field.data(), colour)) << colour;
        }
        SCOPED_TRACE(seed);
        ExpectSameFromField(field.data());
    }
}

// Runs that meet again only some way after a break: windows of every width in between.
TEST_P(FrameStepEquivalence, CarryRunsThatMeetLate)
{
    std::vector<std::uint32_t> field(FieldWords);
    for (std::uint32_t stride : {97u, 300u, 1000u}) {
        hard_fields::FillLateMeetingCarries(field.data(), 5, stride);
        SCOPED_TRACE(stride);
        ExpectSameFromField(field.data());
    }
}

// Seed runs that reach the guard entry (offsets 0 to 3) and the last columns, in every colour,
// each followed by a pass: the guard is the above neighbour of the last smoothed entry.
TEST_P(FrameStepEquivalence, SeedRunsAtTheGuardEntry)
{
    auto literal = NewLiteralEffect();
    for (std::uint32_t offset : {0u, 1u, 2u, 3u, 4u, 255u}) {
        for (std::uint32_t colour = 0; colour < 4; ++colour) {
            FillRandomBytes(literal->field, 100 + offset * 4 + colour);
            std::memcpy(PixelField, literal->field, sizeof PixelField);
            InjectSeed(colour, offset);
            LiteralInjectSeed(*literal, colour, offset);
            DiffuseField();
            LiteralDiffuseField(*literal);
            ASSERT_TRUE(SameField(PixelField, literal->field))
                << "offset " << offset << ", colour " << colour;
        }
    }
}

// Fourth bytes, which the pass never changes, all 0 but one: at the ends of the smoothed range,
// at scan line starts and ends, and at random places.
TEST_P(FrameStepEquivalence, OneFourthByteSet)
{
    std::vector<std::uint32_t> entries = {1,    2,    255,  256,   257,   511,   512,  3184,
                                          3185, 6368, 6369, 6624,  6625,  12737, 25472, 44577,
                                          50687, 50688, 50943, 50944};
    std::mt19937 random(31);
    for (int i = 0; i < 30; ++i) {
        entries.push_back(1 + random() % (FieldPixels - FieldWidth));
    }
    auto literal = NewLiteralEffect();
    FillRandomBytes(literal->field, 77);
    for (std::uint32_t& word : literal->field) {
        word &= 0x00FFFFFF;
    }
    for (const std::uint32_t entry : entries) {
        literal->field[entry] |= 0x5A000000;
        std::memcpy(PixelField, literal->field, sizeof PixelField);
        DiffuseField();
        LiteralDiffuseField(*literal);
        ASSERT_TRUE(SameField(PixelField, literal->field)) << "fourth byte set at " << entry;
        literal->field[entry] &= 0x00FFFFFF;
    }
}

// Fields that push the carries to their limits: bytes at or near 255 everywhere, and
// bytes that jump between the extremes from entry to entry.
struct Pattern {
    const char* name;
    std::uint32_t (*word)(std::uint32_t entry);
};

const Pattern Patterns[] = {
    {"AllBytesFull", [](std::uint32_t) { return 0xFFFFFFFFu; }},
    {"BytesNearFull",
     [](std::uint32_t k) { return 0xFAFAFAFAu + ((k * 0x01030507u) & 0x05050505u); }},
    {"AlternatingEmptyAndFull",
     [](std::uint32_t k) { return k % 2 == 0 ? 0x00000000u : 0xFFFFFFFFu; }},
    {"ColoursAgainstEachOther",
     [](std::uint32_t k) { return (k % 3 == 0 ? 0x00FF00FFu : 0x0000FF00u) | (k << 24); }},
};

using PatternedFieldEquivalence = InPassWidth<std::tuple<PassWidth, Pattern>>;

TEST_P(PatternedFieldEquivalence, AgreesWithLiteral)
{
    std::vector<std::uint32_t> field(FieldWords);
    for (std::uint32_t k = 0; k < FieldWords; ++k) {
        field[k] = std::get<1>(GetParam()).word(k);
    }
    ExpectSameFromField(field.data());
}

INSTANTIATE_TEST_SUITE_P(Pass, FrameStepEquivalence, testing::ValuesIn(BuiltPassWidths(true)),
                         WidthName);

INSTANTIATE_TEST_SUITE_P(
    Pass, PatternedFieldEquivalence,
    testing::Combine(testing::ValuesIn(BuiltPassWidths(true)), testing::ValuesIn(Patterns)),
    [](const testing::TestParamInfo<std::tuple<PassWidth, Pattern>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
