// The icon the X11 driver gives its windows, drawn in code: a generic application window, as
// Windows shows for a class that brings no icon of its own.
#pragma once

#include <cstdint>
#include <vector>

namespace winlayer {

// The icon at `size` x `size` pixels as 0xAARRGGBB words, rows top first: on a transparent
// background a white window with a 1-pixel mid-grey border, a blue title strip across the top
// (about a fifth of the height) with a small white close box at its right end; square corners.
std::vector<std::uint32_t> GenericApplicationIcon(int size);

// The sizes the driver offers, and _NET_WM_ICON's value for them: for each size its width,
// height and pixels, one CARDINAL each (Xlib passes format-32 data as longs).
inline constexpr int kIconSizes[] = {16, 32, 48};
std::vector<unsigned long> NetWmIconValue();

}  // namespace winlayer
