// When the render thread refreshes the caption, and the rate it puts there, pass by pass.
#include <vector>

#include "running_program.h"

namespace plasma_e2e {
namespace {

struct Step {
    DWORD tick;           // the tick the pass reads
    const char* caption;  // the caption once the pass is done
};

struct TimingCase {
    const char* name;
    DWORD startTick;  // read before the first pass; the reference is one less
    std::vector<Step> passes;
};

const char* const kStart = "HelloWords";

std::vector<Step> ElevenQuickPassesThenOneAt1500()
{
    std::vector<Step> passes;
    for (DWORD tick = 1001; tick <= 1011; ++tick) {
        passes.push_back({tick, kStart});
    }
    passes.push_back({1500, "Plasma 256x200  23 FPS"});  // 12 passes in 501 ms
    return passes;
}

class CaptionTiming : public ScriptedProgram, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(CaptionTiming, FollowsThePasses)
{
    ASSERT_TRUE(Start(GetParam().startTick));
    EXPECT_EQ(Caption(window), kStart);
    int pass = 0;
    for (const Step& step : GetParam().passes) {
        ++pass;
        ASSERT_TRUE(Pass(step.tick));
        EXPECT_EQ(Caption(window), step.caption) << "after pass " << pass << " at tick " << step.tick;
    }
}

INSTANTIATE_TEST_SUITE_P(
    RenderThread, CaptionTiming,
    ::testing::Values(
        // The reference is 999: 500 ms is not enough, 501 ms is.
        TimingCase{"ExactlyHalfASecondDoesNotUpdate", 1000, {{1499, kStart}}},
        TimingCase{"JustOverHalfASecondUpdates", 1000, {{1500, "Plasma 256x200  1 FPS"}}},
        TimingCase{"NextIntervalStartsAtTheUpdate", 1000,
                   {{1499, kStart},
                    {1500, "Plasma 256x200  3 FPS"},
                    {1800, "Plasma 256x200  3 FPS"},
                    {2000, "Plasma 256x200  3 FPS"},
                    {2001, "Plasma 256x200  5 FPS"}}},
        TimingCase{"TwelvePassesGive23", 1000, ElevenQuickPassesThenOneAt1500()},
        // The count starts again after an update: one pass 1200 ms later rates below 1.
        TimingCase{"LongStallGivesAnEmptyRate", 1000,
                   {{1500, "Plasma 256x200  1 FPS"}, {2700, "Plasma 256x200   FPS"}}},
        // Reference 0xFFFFFEFF; 0xF3 is 500 ms after it across the wrap, 0xF4 is 501.
        TimingCase{"WrapOfTheCounterAtExactlyHalfASecond", 0xFFFFFF00u,
                   {{0xFFFFFFFFu, kStart}, {0x00000000u, kStart}, {0x000000F3u, kStart}}},
        TimingCase{"WrapOfTheCounterThenAnUpdate", 0xFFFFFF00u,
                   {{0x00000000u, kStart}, {0x000000F4u, "Plasma 256x200  3 FPS"}}},
        // An update just before the wrap; the next interval is measured across it.
        TimingCase{"UpdateJustBeforeTheWrap", 0xFFFFFE00u,
                   {{0xFFFFFFFFu, "Plasma 256x200  1 FPS"},
                    {0x00000000u, "Plasma 256x200  1 FPS"},
                    {0x000001F3u, "Plasma 256x200  1 FPS"},
                    {0x000001F4u, "Plasma 256x200  5 FPS"}}},
        // The difference is a signed 32-bit value: a tick 2^31 ms or more ahead counts as behind.
        TimingCase{"DifferenceOfHalfTheCounterCountsAsNegative", 1000, {{999u + 0x80000000u, kStart}}}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

using WindowCaption = ScriptedProgram;

TEST_F(WindowCaption, IsTheWindowText)
{
    ASSERT_TRUE(Start(1000));
    ASSERT_TRUE(Pass(1500));
    char text[64] = "";
    EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 21);
    EXPECT_STREQ(text, "Plasma 256x200  1 FPS");
}

}  // namespace
}  // namespace plasma_e2e
