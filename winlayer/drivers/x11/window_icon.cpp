#include "drivers/x11/window_icon.h"

#include <algorithm>

namespace winlayer {
namespace {

constexpr std::uint32_t kTransparent = 0x00000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBorderGrey = 0xFF808080;
constexpr std::uint32_t kTitleBlue = 0xFF0078D4;

}  // namespace

std::vector<std::uint32_t> GenericApplicationIcon(int size)
{
    size = std::max(size, 8);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), kTransparent);
    auto fill = [&](int left, int top, int right, int bottom, std::uint32_t colour) {
        for (int y = top; y < bottom; ++y) {
            std::fill(pixels.begin() + y * size + left, pixels.begin() + y * size + right, colour);
        }
    };
    // The window: a small margin all round, a little more above and below than at the sides.
    const int side = size / 16;
    const int left = side;
    const int right = size - side;
    const int top = std::max(1, size / 8);
    const int bottom = size - top;
    fill(left, top, right, bottom, kBorderGrey);
    fill(left + 1, top + 1, right - 1, bottom - 1, kWhite);
    // The title strip, a fifth of the window's height, inside the border.
    const int strip = std::max(3, (bottom - top + 2) / 5);
    fill(left + 1, top + 1, right - 1, top + 1 + strip, kTitleBlue);
    // The close box: half the strip's height, as far from the strip's right end as from its edges.
    const int box = std::max(1, strip / 2);
    const int gap = (strip - box) / 2;
    const int boxRight = right - 1 - std::max(1, gap);
    const int boxTop = top + 1 + gap;
    fill(boxRight - box, boxTop, boxRight, boxTop + box, kWhite);
    return pixels;
}

std::vector<unsigned long> NetWmIconValue()
{
    std::vector<unsigned long> value;
    for (const int size : kIconSizes) {
        value.push_back(static_cast<unsigned long>(size));
        value.push_back(static_cast<unsigned long>(size));
        for (const std::uint32_t pixel : GenericApplicationIcon(size)) {
            value.push_back(pixel);
        }
    }
    return value;
}

}  // namespace winlayer
