// The icon the X11 driver gives its windows: the program's own, streams of the effect's colours
// falling on black, the same cells as every other copy of it (scripts/draw_icon.py draws them).
#pragma once

#include <cstdint>
#include <vector>

namespace winlayer {

// The icon at `size` x `size` pixels as 0xAARRGGBB words, rows top first: each of its 16 x 16
// cells a square of pixels (at a size that is not a multiple of 16, the cell under each pixel).
std::vector<std::uint32_t> PlasmaIcon(int size);

// The sizes the driver offers, and _NET_WM_ICON's value for them: for each size its width,
// height and pixels, one CARDINAL each (Xlib passes format-32 data as longs).
inline constexpr int kIconSizes[] = {16, 32, 48};
std::vector<unsigned long> NetWmIconValue();

}  // namespace winlayer
