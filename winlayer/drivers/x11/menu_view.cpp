#include "drivers/x11/menu_view.h"

#include <algorithm>

#include "user32/driver.h"

namespace winlayer {
namespace {

constexpr unsigned long kMenuGrey = 0xC0C0C0;
constexpr unsigned long kText = 0x000000;
constexpr unsigned long kGrayedText = 0x808080;
constexpr unsigned long kShadow = 0x808080;
constexpr unsigned long kLight = 0xFFFFFF;
constexpr int kBarPadding = 6;        // each side of a bar entry's text
constexpr int kPopupItemHeight = 18;
constexpr int kPopupSeparatorHeight = 8;
constexpr int kPopupRightPadding = 16;
constexpr int kShortcutGap = 24;

}  // namespace

int EntryAt(const std::vector<MenuEntry>& entries, int x, int y)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RECT& r = entries[i].rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

MenuPainter::MenuPainter(Display* display, Window root) : display_(display), gc_(XCreateGC(display, root, 0, nullptr))
{
    font_ = XLoadQueryFont(display, "fixed");
    fontLoaded_ = font_ != nullptr;
    if (fontLoaded_) {
        XSetFont(display, gc_, font_->fid);
    } else {
        font_ = XQueryFont(display, XGContextFromGC(gc_));
    }
}

MenuPainter::~MenuPainter()
{
    if (fontLoaded_) {
        XFreeFont(display_, font_);
    } else if (font_ != nullptr) {
        XFreeFontInfo(nullptr, font_, 1);
    }
    XFreeGC(display_, gc_);
}

int MenuPainter::TextWidth(const std::string& text) const
{
    return font_ == nullptr ? 6 * static_cast<int>(text.size())
                            : XTextWidth(font_, text.data(), static_cast<int>(text.size()));
}

void MenuPainter::LayOutBar(std::vector<MenuEntry>& bar) const
{
    int x = 0;
    for (MenuEntry& entry : bar) {
        const int width = TextWidth(entry.label) + 2 * kBarPadding;
        entry.rect = RECT{x, 0, x + width, kMenuBarHeight};
        x += width;
        if (entry.opensPopup) {
            entry.popupSize = LayOutPopup(entry.popup);
        }
    }
}

SIZE MenuPainter::LayOutPopup(std::vector<MenuEntry>& items) const
{
    int labelWidth = 0;
    int shortcutWidth = 0;
    for (const MenuEntry& item : items) {
        labelWidth = std::max(labelWidth, TextWidth(item.label));
        shortcutWidth = std::max(shortcutWidth, TextWidth(item.shortcut));
    }
    const int width =
        2 + kPopupCheckColumn + labelWidth + (shortcutWidth > 0 ? kShortcutGap + shortcutWidth : 0) +
        kPopupRightPadding;
    int y = 2;
    for (MenuEntry& item : items) {
        const int height = item.separator ? kPopupSeparatorHeight : kPopupItemHeight;
        item.rect = RECT{2, y, width - 2, y + height};
        y += height;
    }
    return SIZE{width, y + 2};
}

void MenuPainter::DrawText(Window window, int x, int top, int height, const std::string& text, bool grayed) const
{
    const int ascent = font_ == nullptr ? 10 : font_->ascent;
    const int descent = font_ == nullptr ? 3 : font_->descent;
    const int baseline = top + (height - ascent - descent) / 2 + ascent;
    if (grayed) {
        // The classic etched look: a white copy one pixel down and right, grey on top.
        XSetForeground(display_, gc_, kLight);
        XDrawString(display_, window, gc_, x + 1, baseline + 1, text.data(), static_cast<int>(text.size()));
    }
    XSetForeground(display_, gc_, grayed ? kGrayedText : kText);
    XDrawString(display_, window, gc_, x, baseline, text.data(), static_cast<int>(text.size()));
}

void MenuPainter::DrawBar(Window window, int width, const std::vector<MenuEntry>& bar, int openEntry) const
{
    XSetForeground(display_, gc_, kMenuGrey);
    XFillRectangle(display_, window, gc_, 0, 0, static_cast<unsigned>(std::max(width, 1)), kMenuBarHeight);
    for (std::size_t i = 0; i < bar.size(); ++i) {
        const MenuEntry& entry = bar[i];
        const RECT& r = entry.rect;
        if (static_cast<int>(i) == openEntry) {
            // Pressed in: shadow top-left, light bottom-right.
            XSetForeground(display_, gc_, kShadow);
            XDrawLine(display_, window, gc_, r.left, r.top, r.right - 1, r.top);
            XDrawLine(display_, window, gc_, r.left, r.top, r.left, r.bottom - 1);
            XSetForeground(display_, gc_, kLight);
            XDrawLine(display_, window, gc_, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
            XDrawLine(display_, window, gc_, r.right - 1, r.top, r.right - 1, r.bottom - 1);
        }
        DrawText(window, r.left + kBarPadding, r.top, r.bottom - r.top, entry.label, entry.grayed);
    }
}

void MenuPainter::DrawPopup(Window window, SIZE size, const std::vector<MenuEntry>& items) const
{
    const int w = static_cast<int>(size.cx);
    const int h = static_cast<int>(size.cy);
    XSetForeground(display_, gc_, kMenuGrey);
    XFillRectangle(display_, window, gc_, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XSetForeground(display_, gc_, kLight);
    XDrawLine(display_, window, gc_, 0, 0, w - 1, 0);
    XDrawLine(display_, window, gc_, 0, 0, 0, h - 1);
    XSetForeground(display_, gc_, kShadow);
    XDrawLine(display_, window, gc_, 0, h - 1, w - 1, h - 1);
    XDrawLine(display_, window, gc_, w - 1, 0, w - 1, h - 1);
    for (const MenuEntry& item : items) {
        const RECT& r = item.rect;
        if (item.separator) {
            const int y = (r.top + r.bottom) / 2 - 1;
            XSetForeground(display_, gc_, kShadow);
            XDrawLine(display_, window, gc_, r.left + 1, y, r.right - 2, y);
            XSetForeground(display_, gc_, kLight);
            XDrawLine(display_, window, gc_, r.left + 1, y + 1, r.right - 2, y + 1);
            continue;
        }
        const int height = r.bottom - r.top;
        if (item.checked) {
            XSetForeground(display_, gc_, item.grayed ? kGrayedText : kText);
            const int cx = r.left + 5;
            const int cy = r.top + height / 2;
            XPoint mark[] = {{static_cast<short>(cx), static_cast<short>(cy)},
                             {static_cast<short>(cx + 2), static_cast<short>(cy + 2)},
                             {static_cast<short>(cx + 7), static_cast<short>(cy - 3)}};
            for (int dy = -1; dy <= 1; ++dy) {
                XPoint thick[3];
                for (int p = 0; p < 3; ++p) {
                    thick[p] = XPoint{mark[p].x, static_cast<short>(mark[p].y + dy)};
                }
                XDrawLines(display_, window, gc_, thick, 3, CoordModeOrigin);
            }
        }
        DrawText(window, r.left + kPopupCheckColumn, r.top, height, item.label, item.grayed);
        if (!item.shortcut.empty()) {
            DrawText(window, r.right - kPopupRightPadding - TextWidth(item.shortcut), r.top, height, item.shortcut,
                     item.grayed);
        }
    }
}

}  // namespace winlayer
