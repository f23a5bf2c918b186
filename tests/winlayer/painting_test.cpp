// Device contexts on a window's client area: the background, StretchDIBits through GetDC, and
// what the screen shows of it.
#include <windows.h>

#include <array>

#include "message_log.h"
#include "testing/testing.h"

namespace {

using namespace layer_test;
using winlayer::testing::Shown;

constexpr std::uint32_t kShadowGrey = 0x808080;

// A 2 x 2 bottom-up image: the first row in memory is the bottom line.
constexpr std::array<std::uint32_t, 4> kBottomUp = {0x000001, 0x000002,   // bottom line
                                                   0x000003, 0x000004};  // top line

BITMAPINFO ImageHeader(LONG width, LONG height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

class Painting : public ::testing::Test {
protected:
    void SetUp() override
    {
        winlayer::testing::UseHeadlessDisplay();
        RegisterRecordingClass();
    }

    HWND ShownWindow(int x = 30, int y = 30)
    {
        HWND window = CreateRecordedWindow(x, y, 264, 226);  // 256 x 200 inside
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        return window;
    }
};

TEST_F(Painting, FirstPaintFillsTheClientAreaWithTheClassBrush)
{
    HWND window = ShownWindow();
    const auto shown = Shown(window);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->picture.width, 256);
    EXPECT_EQ(shown->picture.height, 200);
    EXPECT_EQ(shown->picture.At(0, 0), kShadowGrey);
    EXPECT_EQ(shown->picture.At(255, 199), kShadowGrey);
    EXPECT_EQ(shown->title, "Title");
}

TEST_F(Painting, StretchDIBitsThroughAWindowDcReachesTheScreenOnRelease)
{
    HWND window = ShownWindow();
    const BITMAPINFO info = ImageHeader(2, 2);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, kBottomUp.data(), &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(Shown(window)->picture.At(0, 0), kShadowGrey);  // not presented before the release
    EXPECT_EQ(ReleaseDC(window, dc), 1);

    const auto shown = Shown(window);
    EXPECT_EQ(shown->picture.At(0, 0), 0x000003u);  // the image's top line is the top row
    EXPECT_EQ(shown->picture.At(3, 1), 0x000004u);
    EXPECT_EQ(shown->picture.At(1, 3), 0x000001u);
    EXPECT_EQ(shown->picture.At(3, 3), 0x000002u);
    EXPECT_EQ(shown->picture.At(4, 0), kShadowGrey);

    // A released context draws nothing, and cannot be released twice.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, kBottomUp.data(), &info, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(ReleaseDC(window, dc), 0);
    EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 4, 4, 0, 0, 2, 2, kBottomUp.data(), &info, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(GetDC(nullptr), nullptr);
}

TEST_F(Painting, TheScreenShowsEachFrameAsReleasedWhileTheNextIsDrawn)
{
    // Frames that cover the whole client area and frames that cover part of it, in turns: the
    // screen shows the last released frame until the next release, and a part drawn shows
    // over the frame before it, never over an older one.
    HWND window = ShownWindow();
    auto frameOf = [](std::uint32_t colour) {
        std::array<std::uint32_t, 4> words{};
        words.fill(colour);
        return words;
    };
    const BITMAPINFO info = ImageHeader(2, 2);
    struct Step {
        std::uint32_t colour;
        int width, height;  // drawn from (0, 0)
    };
    const Step steps[] = {{0x000011, 256, 200}, {0x000022, 256, 200}, {0x000033, 4, 4},
                          {0x000044, 256, 200}, {0x000055, 4, 4},     {0x000066, 4, 4}};
    std::uint32_t corner = kShadowGrey;  // what (0, 0) and (255, 199) show
    std::uint32_t farCorner = kShadowGrey;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.colour);
        const auto words = frameOf(step.colour);
        HDC dc = GetDC(window);
        StretchDIBits(dc, 0, 0, step.width, step.height, 0, 0, 2, 2, words.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        auto shown = Shown(window);
        EXPECT_EQ(shown->picture.At(0, 0), corner);
        EXPECT_EQ(shown->picture.At(255, 199), farCorner);
        ReleaseDC(window, dc);
        corner = step.colour;
        farCorner = step.width == 256 ? step.colour : farCorner;
        shown = Shown(window);
        EXPECT_EQ(shown->picture.At(0, 0), corner);
        EXPECT_EQ(shown->picture.At(3, 3), corner);
        EXPECT_EQ(shown->picture.At(4, 4), farCorner);
        EXPECT_EQ(shown->picture.At(255, 199), farCorner);
    }

    // Two drawings before one release show together.
    HDC dc = GetDC(window);
    const auto whole = frameOf(0x000077);
    const auto part = frameOf(0x000088);
    StretchDIBits(dc, 0, 0, 256, 200, 0, 0, 2, 2, whole.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, part.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(Shown(window)->picture.At(0, 0), 0x000066u);
    EXPECT_EQ(Shown(window)->picture.At(255, 199), 0x000044u);
    ReleaseDC(window, dc);
    EXPECT_EQ(Shown(window)->picture.At(0, 0), 0x000088u);
    EXPECT_EQ(Shown(window)->picture.At(255, 199), 0x000077u);

    // A drawing in flight when the window is resized: the screen shows the new size, black,
    // until it is painted.
    dc = GetDC(window);
    StretchDIBits(dc, 0, 0, 256, 200, 0, 0, 2, 2, whole.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    SetWindowPos(window, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    const auto resized = Shown(window);
    EXPECT_EQ(resized->picture.width, 192);
    EXPECT_EQ(resized->picture.height, 74);
    EXPECT_EQ(resized->picture.At(0, 0), 0u);
    ReleaseDC(window, dc);
}

TEST_F(Painting, DrawingIsClippedToTheClientArea)
{
    HWND window = ShownWindow();
    const BITMAPINFO info = ImageHeader(2, 2);
    HDC dc = GetDC(window);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 65535, 65535, 0, 0, 2, 2, kBottomUp.data(), &info, DIB_RGB_COLORS, SRCCOPY),
              2);
    ReleaseDC(window, dc);
    const auto shown = Shown(window);
    EXPECT_EQ(shown->picture.width, 256);
    EXPECT_EQ(shown->picture.height, 200);
    // Each image pixel covers 32767.5 pixels each way: the whole client area is the top-left one.
    EXPECT_EQ(shown->picture.At(0, 0), 0x000003u);
    EXPECT_EQ(shown->picture.At(255, 199), 0x000003u);
}

TEST_F(Painting, OnlyTheVisiblePartOfAClientAreaPastTheScreenEdgeIsKept)
{
    HWND window = ShownWindow(-104, 30);  // the client area starts 100 pixels left of the screen
    const auto shown = Shown(window);
    EXPECT_EQ(shown->picture.width, 156);
    EXPECT_EQ(shown->picture.origin.x, 100);

    const BITMAPINFO info = ImageHeader(2, 2);
    HDC dc = GetDC(window);
    StretchDIBits(dc, 0, 0, 256, 200, 0, 0, 2, 2, kBottomUp.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window, dc);
    // Client column 127 is the left image column, 128 the right one.
    EXPECT_EQ(Shown(window)->picture.At(127 - 100, 0), 0x000003u);
    EXPECT_EQ(Shown(window)->picture.At(128 - 100, 0), 0x000004u);
}

TEST_F(Painting, AContextHeldAcrossAMoveDrawsWhereTheWindowIsNow)
{
    HWND window = ShownWindow(-104, 30);
    const BITMAPINFO info = ImageHeader(2, 2);
    HDC dc = GetDC(window);
    SetWindowPos(window, nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    StretchDIBits(dc, 0, 0, 256, 200, 0, 0, 2, 2, kBottomUp.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window, dc);
    const auto shown = Shown(window);
    EXPECT_EQ(shown->picture.origin.x, 0);
    EXPECT_EQ(shown->picture.At(127, 0), 0x000003u);
    EXPECT_EQ(shown->picture.At(128, 0), 0x000004u);
}

TEST_F(Painting, AContextOfADestroyedWindowDrawsNothingAndIsStillReleased)
{
    HWND window = ShownWindow();
    const BITMAPINFO info = ImageHeader(2, 2);
    HDC dc = GetDC(window);
    DestroyWindow(window);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, kBottomUp.data(), &info, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 0);
}

TEST_F(Painting, AMinimisedWindowShowsNothing)
{
    HWND window = ShownWindow();
    ShowWindow(window, SW_MINIMIZE);
    const auto shown = Shown(window);
    EXPECT_TRUE(shown->minimized);
    EXPECT_EQ(shown->picture.width, 0);
    EXPECT_EQ(shown->picture.height, 0);
}

}  // namespace
