// Where the entries of a menu bar and the items of its pop-ups go, in logical pixels: the same
// layout on every display that draws the menu in pixels (X11, Wayland), at every scale. The
// text's width comes from the display's font; the rest from drivers/menu_look.h.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drivers/menu_look.h"
#include "drivers/shown_menu.h"
#include "user32/driver.h"

namespace winlayer {

struct PixelRect {
    RECT rect{};       // where it is drawn: in the bar strip, or in its pop-up
    SIZE popupSize{};  // for a bar entry that opens a pop-up, the pop-up's size
};
using MenuEntry = ShownMenuItem<PixelRect>;
// A menu bar laid out in pixels.
using PixelMenuBar = std::vector<MenuEntry>;

// A logical length or coordinate in device pixels at `scale`: rounded, so that the edges of
// neighbouring rectangles meet at every scale.
inline int ToDevicePixels(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }
inline RECT ToDevicePixels(const RECT& logical, double scale)
{
    return RECT{ToDevicePixels(static_cast<int>(logical.left), scale), ToDevicePixels(static_cast<int>(logical.top), scale),
                ToDevicePixels(static_cast<int>(logical.right), scale),
                ToDevicePixels(static_cast<int>(logical.bottom), scale)};
}

// A device coordinate in logical pixels at `scale`, rounded.
inline int ToLogicalPixels(int device, double scale) { return static_cast<int>(std::lround(device / scale)); }

// The entry under (x, y), or -1.
inline int EntryAt(const std::vector<MenuEntry>& entries, int x, int y)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RECT& r = entries[i].rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Lays a pop-up's items out top to bottom; returns the pop-up's size. `textWidth(text)` gives
// the width of ANSI text.
template <typename TextWidth>
SIZE LayOutMenuPopup(std::vector<MenuEntry>& items, const TextWidth& textWidth)
{
    namespace look = menu_look;
    int labelWidth = 0;
    int shortcutWidth = 0;
    for (const MenuEntry& item : items) {
        labelWidth = std::max(labelWidth, textWidth(item.label));
        shortcutWidth = std::max(shortcutWidth, textWidth(item.shortcut));
    }
    const int inset = look::kPopupBorderWidth + look::kPopupPadding;
    const int width = 2 * inset + look::kPopupCheckColumn + labelWidth +
                      (shortcutWidth > 0 ? look::kShortcutGap + shortcutWidth : 0) + look::kPopupRightPadding;
    int y = inset;
    for (MenuEntry& item : items) {
        const int height = item.separator ? look::kPopupSeparatorHeight : look::kPopupItemHeight;
        item.rect = RECT{inset, y, width - inset, y + height};
        y += height;
    }
    return SIZE{width, y + inset};
}

// Lays the bar's entries out left to right in a strip of kMenuBarHeight, and their pop-ups.
template <typename TextWidth>
void LayOutMenuBar(std::vector<MenuEntry>& bar, const TextWidth& textWidth)
{
    int x = 0;
    for (MenuEntry& entry : bar) {
        const int width = textWidth(entry.label) + 2 * menu_look::kBarPadding;
        entry.rect = RECT{x, 0, x + width, kMenuBarHeight};
        x += width;
        if (entry.opensPopup) {
            entry.popupSize = LayOutMenuPopup(entry.popup, textWidth);
        }
    }
}

}  // namespace winlayer
