// What the render thread shows: the field, bottom line last, stretched over the client area,
// one new frame per pass.
#include "effect/pixel_field.h"
#include "running_program.h"

namespace plasma_e2e {
namespace {

using namespace winlayer::testing;

class Picture : public ScriptedProgram {
protected:
    void SetUp() override
    {
        ScriptedProgram::SetUp();
        ASSERT_TRUE(Start(1000));
    }

    // Passes that stay clear of a caption update.
    ::testing::AssertionResult QuickPasses(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (auto done = Pass(1001 + static_cast<DWORD>(i)); !done) {
                return done;
            }
        }
        return ::testing::AssertionSuccess();
    }
};

// The first frame seeds blue at columns 248 to 251 of the top line and smooths it onto the
// second line; seen on the screen, that is the top of the picture, not mirrored.
TEST_F(Picture, FirstFrameShowsTheFirstSeedAtTheTopRight)
{
    ASSERT_TRUE(QuickPasses(1));
    const auto shown = Shown(window);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->picture.width, 256);
    ASSERT_EQ(shown->picture.height, 200);
    for (int x = 248; x <= 251; ++x) {
        EXPECT_EQ(shown->picture.At(x, 0), 0x000000FFu) << "top line, column " << x;
    }
    const std::uint32_t secondLine[] = {127, 143, 145, 145, 18, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shown->picture.At(248 + i, 1), secondLine[i]) << "second line, column " << 248 + i;
    }
    int lit = 0;
    for (std::uint32_t pixel : shown->picture.pixels) {
        lit += pixel != 0 ? 1 : 0;
    }
    EXPECT_EQ(lit, 10) << "the background must be gone and nothing else lit";
}

// One frame per pass: ten passes give the tenth frame, lit only in the top ten lines.
TEST_F(Picture, TenPassesShowTheTenthFrame)
{
    ASSERT_TRUE(QuickPasses(10));
    EXPECT_TRUE(ShowsField(window, 256, 200));
    const auto shown = Shown(window);
    ASSERT_TRUE(shown);
    int lit = 0;
    int lowestLitLine = -1;
    for (int y = 0; y < shown->picture.height; ++y) {
        for (int x = 0; x < shown->picture.width; ++x) {
            if (shown->picture.At(x, y) != 0) {
                ++lit;
                lowestLitLine = y;
            }
        }
    }
    EXPECT_EQ(lit, 498);
    EXPECT_EQ(lowestLitLine, 9);
}

struct SizeCase {
    const char* name;
    int width;  // client area
    int height;
};

class StretchedPicture : public Picture, public ::testing::WithParamInterface<SizeCase> {};

// Sixty frames in, so the colour has run a good way down the picture.
TEST_P(StretchedPicture, ShowsTheFieldOverTheWholeClientArea)
{
    if (GetParam().width != 256 || GetParam().height != 200) {
        const SIZE outer = OuterSizeFor(GetParam().width, GetParam().height);
        DragFrameTo(window, outer.cx, outer.cy);
        ASSERT_TRUE(Idle());
    }
    ASSERT_TRUE(QuickPasses(60));
    EXPECT_TRUE(ShowsField(window, GetParam().width, GetParam().height));
}

INSTANTIATE_TEST_SUITE_P(
    Picture, StretchedPicture,
    ::testing::Values(SizeCase{"OnePixelEachAtTheOptimalSize", 256, 200},
                      SizeCase{"TwoByTwoEachAtTwiceTheSize", 512, 400},
                      SizeCase{"UnevenlyStretched", 400, 300},
                      SizeCase{"WideAndFlat", 1000, 210},
                      // Past the screen's right and bottom edges: what is on the screen is right.
                      SizeCase{"LargerThanTheScreen", 3000, 2000}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plasma_e2e
