/*
 * Draws a menu bar and its pop-ups into a pixel target at a given scale. LayOutBar has to run
 * first: it sets the entries' rectangles in logical pixels, which DrawBar and DrawPopup turn into
 * device pixels as they draw, with the face FaceAt keeps for that scale. Both repaint the whole
 * target, background first, then highlight, then marks and text, so nothing drawn earlier shows
 * through.
 */
#include "drivers/pixel_menu/pixel_menu_painter.h"

#include <cmath>

#include "drivers/menu_look.h"

namespace winlayer {
namespace {

namespace look = menu_look;

int Height(const RECT& r) { return static_cast<int>(r.bottom - r.top); }

// A line `thickness` pixels wide from (x0, y0) to (x1, y1): squares stamped along it.
void DrawLine(const PixelView& target, double x0, double y0, double x1, double y1, int thickness, std::uint32_t rgb)
{
    // One step per pixel of the longer extent keeps neighbouring squares at most a pixel apart, so
    // the line has no gaps; at least one step avoids dividing by zero for a line of no length.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)))));
    for (int i = 0; i <= steps; ++i) {
        const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * i / steps)) - thickness / 2;
        const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * i / steps)) - thickness / 2;
        target.Fill(RECT{x, y, x + thickness, y + thickness}, rgb);
    }
}

}  // namespace

std::unique_ptr<PixelMenuPainter> PixelMenuPainter::Open(std::string& whyNot)
{
    std::unique_ptr<TextFace> face = TextFace::Open(look::kTextPixels, whyNot);
    if (!face) {
        return nullptr;
    }
    return std::unique_ptr<PixelMenuPainter>(new PixelMenuPainter(std::move(face)));
}

void PixelMenuPainter::LayOutBar(std::vector<MenuEntry>& bar) const
{
    // Measured with the same face whatever the scale, so the layout does not change from one scale
    // to another.
    LayOutMenuBar(bar, [this](const std::string& text) { return layoutFace_->TextWidth(text); });
}

TextFace& PixelMenuPainter::FaceAt(double scale)
{
    // Each scale's face is opened once. A failed open is kept too, as null, so it is not tried
    // again at every drawing; the layout face then stands in, at its own size.
    auto found = faces_.find(scale);
    if (found == faces_.end()) {
        std::string ignored;
        found = faces_.emplace(scale, TextFace::Open(look::kTextPixels * scale, ignored)).first;
    }
    return found->second ? *found->second : *layoutFace_;
}

void PixelMenuPainter::DrawText(const PixelView& target, TextFace& face, int x, const RECT& row, const std::string& text,
                                bool grayed)
{
    // Centres ascent plus descent in the row, an odd spare pixel going above: in a row 22 high at
    // top 0, ascent 12 and descent 3 leave 7, so 4 go above and the baseline is at 16.
    const int baseline =
        static_cast<int>(row.top) + (Height(row) - face.Ascent() - face.Descent() + 1) / 2 + face.Ascent();
    face.Draw(target, x, baseline, text, grayed ? look::kGrayedText : look::kText);
}

void PixelMenuPainter::DrawCheckMark(const PixelView& target, double scale, TextFace& face, const RECT& row,
                                     bool grayed)
{
    const std::uint32_t colour = grayed ? look::kGrayedText : look::kText;
    const int column = ToDevicePixels(look::kPopupCheckColumn, scale);
    if (face.HasCheckMark()) {
        // The same baseline as DrawText's, so that the mark lines up with the label.
        const int baseline =
            static_cast<int>(row.top) + (Height(row) - face.Ascent() - face.Descent() + 1) / 2 + face.Ascent();
        face.DrawCheckMark(target, static_cast<int>(row.left) + (column - face.CheckMarkWidth()) / 2, baseline, colour);
        return;
    }
    // No such character in the font: a tick of two strokes, a short one down to the right and
    // a long one up, two logical pixels thick.
    const double left = static_cast<double>(row.left) + (look::kPopupCheckColumn / 2.0 - 5) * scale;
    const double middle = static_cast<double>(row.top) + Height(row) / 2.0;
    const int thickness = std::max(1, ToDevicePixels(2, scale));
    DrawLine(target, left, middle, left + 3 * scale, middle + 3 * scale, thickness, colour);
    DrawLine(target, left + 3 * scale, middle + 3 * scale, left + 10 * scale, middle - 4 * scale, thickness, colour);
}

void PixelMenuPainter::DrawBar(const PixelView& target, double scale, const std::vector<MenuEntry>& bar,
                               int highlighted, bool popupOpen)
{
    TextFace& face = FaceAt(scale);
    // At least one pixel, since a scale below one half would round the border away.
    const int border = std::max(1, ToDevicePixels(1, scale));
    target.Fill(RECT{0, 0, target.width, target.height}, look::kBar);
    for (std::size_t i = 0; i < bar.size(); ++i) {
        const MenuEntry& entry = bar[i];
        const RECT r = ToDevicePixels(entry.rect, scale);
        // A highlighted index of -1 matches no entry, so nothing is marked.
        if (static_cast<int>(i) == highlighted) {
            target.Fill(r, popupOpen ? look::kBarOpenFill : look::kBarHotFill);
            target.Frame(r, popupOpen ? look::kBarOpenBorder : look::kBarHotBorder, border);
        }
        // The padding is added before scaling, so that the sum is rounded once: at scale 1.25, 10
        // + 7 gives 21, while rounding each apart would give 13 + 9 = 22.
        DrawText(target, face, ToDevicePixels(static_cast<int>(entry.rect.left) + look::kBarPadding, scale), r,
                 entry.label, entry.grayed);
    }
}

void PixelMenuPainter::DrawPopup(const PixelView& target, double scale, const std::vector<MenuEntry>& items,
                                 int highlighted)
{
    TextFace& face = FaceAt(scale);
    const int border = std::max(1, ToDevicePixels(look::kPopupBorderWidth, scale));
    const RECT whole{0, 0, target.width, target.height};
    target.Fill(whole, look::kPopup);
    target.Frame(whole, look::kPopupBorder, border);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuEntry& item = items[i];
        const RECT r = ToDevicePixels(item.rect, scale);
        if (item.separator) {
            // The line goes through the row's middle: a separator from 3 to 12 has it at 7 at
            // scale 1. It starts where the labels do, leaving the check column free.
            const int y = ToDevicePixels(static_cast<int>(item.rect.top + item.rect.bottom) / 2, scale);
            target.Fill(RECT{ToDevicePixels(static_cast<int>(item.rect.left) + look::kPopupCheckColumn, scale), y,
                             r.right, y + border},
                        look::kSeparator);
            continue;
        }
        if (static_cast<int>(i) == highlighted) {
            target.Fill(r, look::kPopupHot);
        }
        if (item.checked) {
            DrawCheckMark(target, scale, face, r, item.grayed);
        }
        DrawText(target, face, ToDevicePixels(static_cast<int>(item.rect.left) + look::kPopupCheckColumn, scale), r,
                 item.label, item.grayed);
        if (!item.shortcut.empty()) {
            // Right-aligned using the width in the face that draws it, as text at another size
            // need not be exactly the laid-out width times the scale.
            const int right = ToDevicePixels(static_cast<int>(item.rect.right) - look::kPopupRightPadding, scale);
            DrawText(target, face, right - face.TextWidth(item.shortcut), r, item.shortcut, item.grayed);
        }
    }
}

}  // namespace winlayer
