// A display that shows a window at more device pixels than the program sees (input::ScaleChanged):
// the program keeps its logical client area, and its StretchDIBits is stretched straight from
// the source to the device's pixels.
#include <windows.h>

#include <cmath>
#include <vector>

#include "gdi32/stretch_dib.h"
#include "message_log.h"
#include "testing/testing.h"
#include "user32/input.h"

namespace {

using namespace layer_test;
using winlayer::testing::Shown;

constexpr int kWidth = 256;
constexpr int kHeight = 200;

// A 256 x 200 image in which every pixel differs: its position, bottom-up.
struct Field {
    BITMAPINFO info{};
    std::vector<std::uint32_t> bits = std::vector<std::uint32_t>(kWidth * kHeight);
    Field()
    {
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            bits[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i + 1);
        }
    }
    // The pixel shown at (x, y) of the client area, top-down.
    std::uint32_t At(int x, int y) const { return bits[static_cast<std::size_t>((kHeight - 1 - y) * kWidth + x)]; }
};

class DeviceScale : public ::testing::Test {
protected:
    void SetUp() override
    {
        winlayer::testing::UseHeadlessDisplay();
        RegisterRecordingClass();
        window_ = CreateRecordedWindow(30, 30, 264, 226);  // 256 x 200 inside
        ShowWindow(window_, SW_SHOWNORMAL);
        UpdateWindow(window_);
    }

    // The program's frame: the field to its client area, as the program draws it.
    void DrawField()
    {
        RECT client{};
        GetClientRect(window_, &client);
        HDC dc = GetDC(window_);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, kWidth, kHeight, field_.bits.data(),
                                &field_.info, DIB_RGB_COLORS, SRCCOPY),
                  kHeight);
        ReleaseDC(window_, dc);
    }

    HWND window_ = nullptr;
    Field field_;
};

TEST_F(DeviceScale, AtTwoTheProgramSeesItsClientAreaAndEveryFieldPixelIsATwoByTwoBlock)
{
    winlayer::input::ScaleChanged(window_, 2);
    RECT client{};
    GetClientRect(window_, &client);
    EXPECT_EQ(client.right, kWidth);
    EXPECT_EQ(client.bottom, kHeight);
    DrawField();
    const auto shown = Shown(window_);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->picture.width, 2 * kWidth);
    ASSERT_EQ(shown->picture.height, 2 * kHeight);
    EXPECT_EQ(shown->picture.scale, 2);
    int wrong = 0;
    for (int y = 0; y < 2 * kHeight; ++y) {
        for (int x = 0; x < 2 * kWidth; ++x) {
            wrong += shown->picture.At(x, y) == field_.At(x / 2, y / 2) ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(DeviceScale, AtOneAndAHalfTheFieldIsStretchedStraightToTheDevicePixels)
{
    winlayer::input::ScaleChanged(window_, 1.5);
    DrawField();
    const auto shown = Shown(window_);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->picture.width, 384);
    ASSERT_EQ(shown->picture.height, 300);
    // The same as StretchDIBits of the field onto a 384 x 300 surface.
    winlayer::Surface expected;
    expected.Resize(384, 300);
    winlayer::StretchDibToSurface(expected, 0, 0, 384, 300, 0, 0, kWidth, kHeight, field_.bits.data(), &field_.info,
                                  DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(shown->picture.pixels, expected.pixels);
}

TEST_F(DeviceScale, ScalesOutOfReasonAreIgnoredAndOneGivesTheLogicalPixelsBack)
{
    for (const double nonsense : {0.0, -2.0, 0.25, 9.0, std::nan("")}) {
        winlayer::input::ScaleChanged(window_, nonsense);
    }
    DrawField();
    EXPECT_EQ(Shown(window_)->picture.width, kWidth);
    winlayer::input::ScaleChanged(window_, 2);
    winlayer::input::ScaleChanged(window_, 1);
    DrawField();
    const auto shown = Shown(window_);
    EXPECT_EQ(shown->picture.width, kWidth);
    EXPECT_EQ(shown->picture.height, kHeight);
    EXPECT_EQ(shown->picture.At(17, 42), field_.At(17, 42));
}

}  // namespace
