/*
 * Stretches one stored grid of cells to each size asked for and joins the copies into one property
 * value.
 */
#include "drivers/x11/window_icon.h"

#include <algorithm>

#include "drivers/x11/window_icon_pixels.h"

namespace winlayer {

std::vector<std::uint32_t> PlasmaIcon(int size)
{
    size = std::max(size, 1);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Multiplying before dividing keeps the fraction: at size 48, x = 47 gives 752 / 48 =
            // 15, the last cell.
            pixels.push_back(kIconPixels[y * kIconCells / size * kIconCells + x * kIconCells / size]);
        }
    }
    return pixels;
}

// Size 16 takes 2 + 256 = 258 items; all three sizes take 3590.
std::vector<unsigned long> NetWmIconValue()
{
    std::vector<unsigned long> value;
    for (const int size : kIconSizes) {
        value.push_back(static_cast<unsigned long>(size));
        value.push_back(static_cast<unsigned long>(size));
        for (const std::uint32_t pixel : PlasmaIcon(size)) {
            value.push_back(pixel);
        }
    }
    return value;
}

}  // namespace winlayer
