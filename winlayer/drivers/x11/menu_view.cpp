/*
 * Paints a menu bar and its pop-ups with plain Xlib fills and lines, and text through a font
 * object chosen at construction. LayOutBar has to run first: it puts logical rectangles into the
 * entries, measured with the same font and scale that the drawing later uses. DrawBar and
 * DrawPopup turn those rectangles into device pixels and paint from back to front: background,
 * highlight, then text. The fills and the line-drawn tick share one graphics context, so they set
 * its foreground before they draw.
 */
#include "drivers/x11/menu_view.h"

#include <algorithm>
#include <cmath>

#include "user32/driver.h"

namespace winlayer {
namespace {

namespace look = menu_look;

int Width(const RECT& r) { return static_cast<int>(r.right - r.left); }
int Height(const RECT& r) { return static_cast<int>(r.bottom - r.top); }

}  // namespace

// Keeps a reference to `format`, not a copy, so the caller's PixelFormat has to outlive the
// painter, as does the display connection, which the destructor still uses.
MenuPainter::MenuPainter(Display* display, int screen, Visual* visual, const PixelFormat& format, MenuText text,
                         double scale)
    : display_(display), format_(format), gc_(XCreateGC(display, RootWindow(display, screen), 0, nullptr)), scale_(scale)
{
    if (text == MenuText::Antialiased) {
        font_ = OpenAntialiasedMenuFont(display, screen, visual, DefaultColormap(display, screen), scale);
    }
    // Reached without a font both when core fonts were asked for and when no antialiased one was
    // returned.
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
    // The text's width in logical pixels: the font's, which is at the device size, rounded up.
    LayOutMenuBar(bar, [this](const std::string& text) {
        // At scale 1.5 a text 100 device pixels wide gives 66.7, so 67 logical pixels; rounded
        // down, 66 would cover 99 and fall one pixel short.
        return static_cast<int>(std::ceil(font_->TextWidth(text) / scale_));
    });
}

void MenuPainter::Fill(Window window, const RECT& r, std::uint32_t rgb) const
{
    // Xlib takes the size as unsigned, so a negative width would turn into a huge one. Right and
    // bottom are exclusive: 10 to 30 is 20 pixels.
    if (Width(r) <= 0 || Height(r) <= 0) {
        return;
    }
    XSetForeground(display_, gc_, format_.PixelOf(rgb));
    XFillRectangle(display_, window, gc_, static_cast<int>(r.left), static_cast<int>(r.top),
                   static_cast<unsigned>(Width(r)), static_cast<unsigned>(Height(r)));
}

void MenuPainter::Frame(Window window, const RECT& r, std::uint32_t rgb) const
{
    // A one-pixel outline inside the rectangle, as many pixels wide as the scale.
    const int thickness = std::max(1, ToDevicePixels(1, scale_));
    Fill(window, RECT{r.left, r.top, r.right, r.top + thickness}, rgb);
    Fill(window, RECT{r.left, r.bottom - thickness, r.right, r.bottom}, rgb);
    Fill(window, RECT{r.left, r.top, r.left + thickness, r.bottom}, rgb);
    Fill(window, RECT{r.right - thickness, r.top, r.right, r.bottom}, rgb);
}

void MenuPainter::DrawText(Window window, int x, const RECT& row, const std::string& text, bool grayed) const
{
    // Centres ascent plus descent in the row, an odd spare pixel going above: a row at 10, 33
    // high, with ascent 14 and descent 4 has 15 to spare, so 8 go above and the baseline is 10 + 8
    // + 14 = 32.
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
        const int column = ToDevicePixels(look::kPopupCheckColumn, scale_);
        if (font_->DrawCheckMark(window, static_cast<int>(row.left) + (column - width) / 2, baseline, colour)) {
            return;
        }
    }
    // No such character in the font: the same tick drawn with lines, two logical pixels thick,
    // a short stroke down to the right and a long one up.
    const auto device = [this](int logical) { return static_cast<short>(ToDevicePixels(logical, scale_)); };
    // The tick is 10 logical pixels wide, so starting 5 before the column's middle centres it.
    const int left = static_cast<int>(row.left) + device(look::kPopupCheckColumn / 2 - 5);
    const int middle = static_cast<int>(row.top) + Height(row) / 2;
    XSetForeground(display_, gc_, format_.PixelOf(colour));
    XSetLineAttributes(display_, gc_, static_cast<unsigned>(device(2)), LineSolid, CapButt, JoinMiter);
    XPoint tick[] = {{static_cast<short>(left), static_cast<short>(middle)},
                     {static_cast<short>(left + device(3)), static_cast<short>(middle + device(3))},
                     {static_cast<short>(left + device(10)), static_cast<short>(middle - device(4))}};
    XDrawLines(display_, window, gc_, tick, 3, CoordModeOrigin);
    // Back to the line settings the context was created with, so that the tick's thickness does
    // not stay in the shared context.
    XSetLineAttributes(display_, gc_, 0, LineSolid, CapButt, JoinMiter);
}

void MenuPainter::DrawBar(Window window, int width, const std::vector<MenuEntry>& bar, int highlighted,
                          bool popupOpen) const
{
    Fill(window, RECT{0, 0, std::max(width, 1), ToDevicePixels(kMenuBarHeight, scale_)}, look::kBar);
    for (std::size_t i = 0; i < bar.size(); ++i) {
        const MenuEntry& entry = bar[i];
        const RECT r = ToDevicePixels(entry.rect, scale_);
        if (static_cast<int>(i) == highlighted) {
            Fill(window, r, popupOpen ? look::kBarOpenFill : look::kBarHotFill);
            Frame(window, r, popupOpen ? look::kBarOpenBorder : look::kBarHotBorder);
        }
        DrawText(window, ToDevicePixels(static_cast<int>(entry.rect.left) + look::kBarPadding, scale_), r, entry.label,
                 entry.grayed);
    }
}

void MenuPainter::DrawPopup(Drawable drawable, SIZE size, const std::vector<MenuEntry>& items, int highlighted) const
{
    const RECT whole{0, 0, size.cx, size.cy};
    // Window and Pixmap are both plain X ids, so the helpers that take a Window serve a pixmap
    // too.
    Fill(drawable, whole, look::kPopup);
    Frame(drawable, whole, look::kPopupBorder);
    const auto device = [this](LONG logical) { return ToDevicePixels(static_cast<int>(logical), scale_); };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuEntry& item = items[i];
        const RECT r = ToDevicePixels(item.rect, scale_);
        if (item.separator) {
            const int y = device((item.rect.top + item.rect.bottom) / 2);
            Fill(drawable, RECT{device(item.rect.left + look::kPopupCheckColumn), y, r.right, y + device(1)},
                 look::kSeparator);
            // Skips the highlight test, so a separator is not marked even when `highlighted` names
            // it.
            continue;
        }
        if (static_cast<int>(i) == highlighted) {
            Fill(drawable, r, look::kPopupHot);
        }
        if (item.checked) {
            DrawCheckMark(drawable, r, item.grayed);
        }
        DrawText(drawable, device(item.rect.left + look::kPopupCheckColumn), r, item.label, item.grayed);
        if (!item.shortcut.empty()) {
            // Right-aligned: the text's width is already in device pixels, so it comes off after
            // the edge has been scaled.
            DrawText(drawable, device(item.rect.right - look::kPopupRightPadding) - font_->TextWidth(item.shortcut), r,
                     item.shortcut, item.grayed);
        }
    }
}

}  // namespace winlayer
