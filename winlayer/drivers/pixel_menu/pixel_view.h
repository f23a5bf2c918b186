// A rectangle of 32-bit pixels to draw into: BGRX words (blue in the low byte), as a window's
// surface, an X image of a 24-bit screen and a Wayland XRGB8888 buffer all lay them out.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace winlayer {

struct PixelView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // words from one row to the next

    std::uint32_t& At(int x, int y) const { return pixels[static_cast<std::ptrdiff_t>(y) * stride + x]; }

    // Every pixel of `r` (clipped to the view) in the colour 0xRRGGBB.
    void Fill(RECT r, std::uint32_t rgb) const
    {
        const int left = std::max(0, static_cast<int>(r.left));
        const int right = std::min(width, static_cast<int>(r.right));
        const int top = std::max(0, static_cast<int>(r.top));
        const int bottom = std::min(height, static_cast<int>(r.bottom));
        for (int y = top; y < bottom; ++y) {
            std::fill(&At(left, y), &At(left, y) + std::max(0, right - left), rgb);
        }
    }

    // An outline `thickness` pixels wide inside `r`.
    void Frame(RECT r, std::uint32_t rgb, int thickness) const
    {
        Fill(RECT{r.left, r.top, r.right, r.top + thickness}, rgb);
        Fill(RECT{r.left, r.bottom - thickness, r.right, r.bottom}, rgb);
        Fill(RECT{r.left, r.top, r.left + thickness, r.bottom}, rgb);
        Fill(RECT{r.right - thickness, r.top, r.right, r.bottom}, rgb);
    }

    // The colour 0xRRGGBB laid over the pixel at (x, y) with coverage 0..255; outside the view,
    // nothing.
    void Blend(int x, int y, std::uint32_t rgb, unsigned coverage) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height || coverage == 0) {
            return;
        }
        std::uint32_t& pixel = At(x, y);
        std::uint32_t mixed = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const unsigned under = (pixel >> shift) & 0xFF;
            const unsigned over = (rgb >> shift) & 0xFF;
            const unsigned value = (under * (255 - coverage) + over * coverage + 127) / 255;
            mixed |= value << shift;
        }
        pixel = mixed;
    }
};

}  // namespace winlayer
