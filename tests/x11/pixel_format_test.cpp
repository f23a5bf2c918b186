// The conversion of a surface's BGRX words into the pixel formats of the screens the X11
// driver takes, and the formats it refuses. No display needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "drivers/x11/pixel_format.h"

namespace {

using winlayer::PixelFormat;

struct Layout {
    const char* name;
    int depth;
    int bitsPerPixel;
    unsigned long red, green, blue;
};

constexpr Layout kBgrx{"Bgrx", 24, 32, 0xFF0000, 0x00FF00, 0x0000FF};
constexpr Layout kRgb565{"Rgb565", 16, 16, 0xF800, 0x07E0, 0x001F};
constexpr Layout kRgb555{"Rgb555", 15, 16, 0x7C00, 0x03E0, 0x001F};
constexpr Layout kRgb101010{"Rgb101010", 30, 32, 0x3FF00000, 0x000FFC00, 0x000003FF};
constexpr Layout kBgr888{"Bgr888", 24, 32, 0x0000FF, 0x00FF00, 0xFF0000};

struct ColourCase {
    Layout layout;
    std::uint32_t bgrx;  // as the surface holds it: 0x00RRGGBB
    std::uint32_t pixel;
};

class PixelConversion : public ::testing::TestWithParam<ColourCase> {};

TEST_P(PixelConversion, GivesTheScreensPixelInRowsAndAlone)
{
    const ColourCase& c = GetParam();
    const auto format = PixelFormat::FromMasks(c.layout.depth, c.layout.bitsPerPixel, c.layout.red, c.layout.green,
                                               c.layout.blue);
    ASSERT_TRUE(format.has_value());
    EXPECT_EQ(format->PixelOf(c.bgrx), c.pixel);
    // A row of three, the colour between two others, so that neighbours do not bleed.
    const std::uint32_t row[] = {0x000000, c.bgrx | 0xFF000000u, 0xFFFFFF};  // the X byte is ignored
    std::vector<std::uint32_t> out(3, 0xDEADBEEF);
    format->ConvertRow(row, 3, out.data());
    if (c.layout.bitsPerPixel == 16) {
        const auto* half = reinterpret_cast<const std::uint16_t*>(out.data());
        EXPECT_EQ(half[0], 0u);
        EXPECT_EQ(half[1], c.pixel);
        EXPECT_EQ(half[2], c.layout.red | c.layout.green | c.layout.blue);
    } else if (format->IsBgrx()) {
        EXPECT_EQ(out[1], c.bgrx | 0xFF000000u);  // passed on as it is; the server ignores the X byte
    } else {
        EXPECT_EQ(out[0], 0u);
        EXPECT_EQ(out[1], c.pixel);
        EXPECT_EQ(out[2], c.layout.red | c.layout.green | c.layout.blue);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colours, PixelConversion,
    ::testing::Values(
        ColourCase{kBgrx, 0x123456, 0x123456},
        // 5-6-5: the top bits of each channel.
        ColourCase{kRgb565, 0xFFFFFF, 0xFFFF}, ColourCase{kRgb565, 0xFF0000, 0xF800},
        ColourCase{kRgb565, 0x00FF00, 0x07E0}, ColourCase{kRgb565, 0x0000FF, 0x001F},
        ColourCase{kRgb565, 0x91C9F7, (0x91 >> 3) << 11 | (0xC9 >> 2) << 5 | (0xF7 >> 3)},
        ColourCase{kRgb565, 0x070307, 0x0000},  // below one step of each channel
        ColourCase{kRgb555, 0x91C9F7, (0x91 >> 3) << 10 | (0xC9 >> 3) << 5 | (0xF7 >> 3)},
        // 10-10-10: widened by repeating the top bits, so that full is all ones.
        ColourCase{kRgb101010, 0xFFFFFF, 0x3FFFFFFF}, ColourCase{kRgb101010, 0x800000, 0x202u << 20},
        ColourCase{kRgb101010, 0x91C9F7, (0x91u << 2 | 0x91 >> 6) << 20 | (0xC9u << 2 | 0xC9 >> 6) << 10 |
                                             (0xF7u << 2 | 0xF7 >> 6)},
        // Channels in the other order.
        ColourCase{kBgr888, 0x123456, 0x563412}),
    [](const ::testing::TestParamInfo<ColourCase>& info) {
        return std::string(info.param.layout.name) + "_" + std::to_string(info.index);
    });

TEST(PixelFormatRefusal, OnlyTrueColorOf16Or32BitsWithPlainMasks)
{
    // 24 bits a pixel packed, 8 bits, overlapping or split masks, masks beyond the pixel.
    EXPECT_FALSE(PixelFormat::FromMasks(24, 24, 0xFF0000, 0x00FF00, 0x0000FF));
    EXPECT_FALSE(PixelFormat::FromMasks(8, 8, 0xE0, 0x1C, 0x03));
    EXPECT_FALSE(PixelFormat::FromMasks(16, 16, 0xF800, 0x0FE0, 0x001F));
    EXPECT_FALSE(PixelFormat::FromMasks(16, 16, 0xF801, 0x07E0, 0x001E));
    EXPECT_FALSE(PixelFormat::FromMasks(16, 16, 0x1F800, 0x07E0, 0x001F));
    EXPECT_FALSE(PixelFormat::FromMasks(16, 16, 0, 0x07E0, 0x001F));
    EXPECT_TRUE(PixelFormat::FromMasks(24, 32, 0xFF0000, 0x00FF00, 0x0000FF)->IsBgrx());
    EXPECT_FALSE(PixelFormat::FromMasks(30, 32, 0x3FF00000, 0x000FFC00, 0x000003FF)->IsBgrx());
}

}  // namespace
