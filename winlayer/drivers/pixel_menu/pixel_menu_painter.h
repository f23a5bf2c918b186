// The menu bar and its pop-ups drawn into pixels on the client, for displays that have no
// drawing of their own (Wayland) or whose text should be rendered at the device's size: laid out
// once in logical pixels (drivers/menu_layout.h, with the text's width at the menu's logical
// size), drawn at any scale in device pixels, in today's light Windows look
// (drivers/menu_look.h). The text is rendered at the device size (24 px at scale 2), never a
// small bitmap enlarged; bars, paddings, borders and the check mark scale with it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drivers/menu_layout.h"
#include "drivers/pixel_menu/pixel_view.h"
#include "drivers/pixel_menu/text_face.h"

namespace winlayer {

class PixelMenuPainter {
public:
    // A painter with the desktop's sans-serif font, or null with the reason in `whyNot`.
    static std::unique_ptr<PixelMenuPainter> Open(std::string& whyNot);

    // Lays the bar entries and their pop-ups out in logical pixels. It reads only the font's
    // measures, fixed when it opened: safe from any thread.
    void LayOutBar(std::vector<MenuEntry>& bar) const;

    // The bar strip into `target` (the strip in device pixels at `scale`); the entry
    // `highlighted` (or none, -1) marked as open when `popupOpen`, else as selected from the
    // keyboard. The drawing calls are for one thread at a time.
    void DrawBar(const PixelView& target, double scale, const std::vector<MenuEntry>& bar, int highlighted,
                 bool popupOpen);
    // A pop-up with `items` into `target` (its whole size in device pixels), the item
    // `highlighted` (or none, -1) marked.
    void DrawPopup(const PixelView& target, double scale, const std::vector<MenuEntry>& items, int highlighted);

private:
    explicit PixelMenuPainter(std::unique_ptr<TextFace> layoutFace) : layoutFace_(std::move(layoutFace)) {}
    // The font at the menu's text size times `scale`, opened the first time it is needed; the
    // logical one when that fails.
    TextFace& FaceAt(double scale);
    void DrawText(const PixelView& target, TextFace& face, int x, const RECT& row, const std::string& text,
                  bool grayed);
    void DrawCheckMark(const PixelView& target, double scale, TextFace& face, const RECT& row, bool grayed);

    std::unique_ptr<TextFace> layoutFace_;  // at the logical size; measures only
    std::map<double, std::unique_ptr<TextFace>> faces_;  // drawing, by scale
};

}  // namespace winlayer
