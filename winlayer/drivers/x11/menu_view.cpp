#include "drivers/x11/menu_view.h"

#include <algorithm>

#include "user32/driver.h"

namespace winlayer {
namespace {

namespace look = menu_look;

int Width(const RECT& r) { return static_cast<int>(r.right - r.left); }
int Height(const RECT& r) { return static_cast<int>(r.bottom - r.top); }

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

MenuPainter::MenuPainter(Display* display, int screen, Visual* visual, const PixelFormat& format, MenuText text)
    : display_(display), format_(format), gc_(XCreateGC(display, RootWindow(display, screen), 0, nullptr))
{
    if (text == MenuText::Antialiased) {
        font_ = OpenAntialiasedMenuFont(display, screen, visual, DefaultColormap(display, screen));
    }
    if (!font_) {
        font_ = OpenCoreMenuFont(display, RootWindow(display, screen), format);
    }
}

MenuPainter::~MenuPainter()
{
    font_.reset();
    XFreeGC(display_, gc_);
}

void MenuPainter::LayOutBar(std::vector<MenuEntry>& bar) const
{
    int x = 0;
    for (MenuEntry& entry : bar) {
        const int width = font_->TextWidth(entry.label) + 2 * look::kBarPadding;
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
        labelWidth = std::max(labelWidth, font_->TextWidth(item.label));
        shortcutWidth = std::max(shortcutWidth, font_->TextWidth(item.shortcut));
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

void MenuPainter::Fill(Window window, const RECT& r, std::uint32_t rgb) const
{
    if (Width(r) <= 0 || Height(r) <= 0) {
        return;
    }
    XSetForeground(display_, gc_, format_.PixelOf(rgb));
    XFillRectangle(display_, window, gc_, static_cast<int>(r.left), static_cast<int>(r.top),
                   static_cast<unsigned>(Width(r)), static_cast<unsigned>(Height(r)));
}

void MenuPainter::Frame(Window window, const RECT& r, std::uint32_t rgb) const
{
    if (Width(r) <= 0 || Height(r) <= 0) {
        return;
    }
    XSetForeground(display_, gc_, format_.PixelOf(rgb));
    // A one-pixel outline inside the rectangle.
    XDrawRectangle(display_, window, gc_, static_cast<int>(r.left), static_cast<int>(r.top),
                   static_cast<unsigned>(Width(r) - 1), static_cast<unsigned>(Height(r) - 1));
}

void MenuPainter::DrawText(Window window, int x, const RECT& row, const std::string& text, bool grayed) const
{
    const int baseline =
        static_cast<int>(row.top) + (Height(row) - font_->Ascent() - font_->Descent() + 1) / 2 + font_->Ascent();
    font_->Draw(window, x, baseline, text, grayed ? look::kGrayedText : look::kText);
}

void MenuPainter::DrawCheckMark(Window window, const RECT& row, bool grayed) const
{
    const std::uint32_t colour = grayed ? look::kGrayedText : look::kText;
    const int width = font_->CheckMarkWidth();
    if (width > 0) {
        const int baseline =
            static_cast<int>(row.top) + (Height(row) - font_->Ascent() - font_->Descent() + 1) / 2 + font_->Ascent();
        if (font_->DrawCheckMark(window, static_cast<int>(row.left) + (look::kPopupCheckColumn - width) / 2, baseline,
                                 colour)) {
            return;
        }
    }
    // No such character in the font: the same tick drawn with lines, two pixels thick, a
    // short stroke down to the right and a long one up.
    const int left = static_cast<int>(row.left) + look::kPopupCheckColumn / 2 - 5;
    const int middle = static_cast<int>(row.top) + Height(row) / 2;
    XSetForeground(display_, gc_, format_.PixelOf(colour));
    XSetLineAttributes(display_, gc_, 2, LineSolid, CapButt, JoinMiter);
    XPoint tick[] = {{static_cast<short>(left), static_cast<short>(middle)},
                     {static_cast<short>(left + 3), static_cast<short>(middle + 3)},
                     {static_cast<short>(left + 10), static_cast<short>(middle - 4)}};
    XDrawLines(display_, window, gc_, tick, 3, CoordModeOrigin);
    XSetLineAttributes(display_, gc_, 0, LineSolid, CapButt, JoinMiter);
}

void MenuPainter::DrawBar(Window window, int width, const std::vector<MenuEntry>& bar, int highlighted,
                          bool popupOpen) const
{
    Fill(window, RECT{0, 0, std::max(width, 1), kMenuBarHeight}, look::kBar);
    for (std::size_t i = 0; i < bar.size(); ++i) {
        const MenuEntry& entry = bar[i];
        if (static_cast<int>(i) == highlighted) {
            Fill(window, entry.rect, popupOpen ? look::kBarOpenFill : look::kBarHotFill);
            Frame(window, entry.rect, popupOpen ? look::kBarOpenBorder : look::kBarHotBorder);
        }
        DrawText(window, static_cast<int>(entry.rect.left) + look::kBarPadding, entry.rect, entry.label, entry.grayed);
    }
}

void MenuPainter::DrawPopup(Drawable drawable, SIZE size, const std::vector<MenuEntry>& items, int highlighted) const
{
    const RECT whole{0, 0, size.cx, size.cy};
    Fill(drawable, whole, look::kPopup);
    Frame(drawable, whole, look::kPopupBorder);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuEntry& item = items[i];
        const RECT& r = item.rect;
        if (item.separator) {
            const int y = static_cast<int>(r.top + r.bottom) / 2;
            Fill(drawable, RECT{r.left + look::kPopupCheckColumn, y, r.right, y + 1}, look::kSeparator);
            continue;
        }
        if (static_cast<int>(i) == highlighted) {
            Fill(drawable, r, look::kPopupHot);
        }
        if (item.checked) {
            DrawCheckMark(drawable, r, item.grayed);
        }
        DrawText(drawable, static_cast<int>(r.left) + look::kPopupCheckColumn, r, item.label, item.grayed);
        if (!item.shortcut.empty()) {
            DrawText(drawable, static_cast<int>(r.right) - look::kPopupRightPadding - font_->TextWidth(item.shortcut), r,
                     item.shortcut, item.grayed);
        }
    }
}

}  // namespace winlayer
