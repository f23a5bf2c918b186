// The menu bar and its pop-ups as the X11 driver draws them: the shown menu laid out in logical
// pixels (drivers/menu_layout.h), and the drawing of it in today's light Windows look
// (drivers/menu_look.h) at the screen's scale, the text at the device size. What is
// drawn is a function of the menu and of what the menu's tracking has highlighted: the bar
// entry (open or only selected) and the pop-up's item.
#pragma once

#include <X11/Xlib.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "drivers/menu_layout.h"
#include "drivers/x11/menu_font.h"
#include "drivers/x11/pixel_format.h"

namespace winlayer {

enum class MenuText {
    Antialiased,  // Xft when it is built in and a font opens, else core X fonts
    CoreFont,     // core X fonts only
};

// Draws on windows of the screen's default visual, in the screen's pixel format.
class MenuPainter {
public:
    // `scale`: the screen's pixels to a logical pixel.
    MenuPainter(Display* display, int screen, Visual* visual, const PixelFormat& format,
                MenuText text = MenuText::Antialiased, double scale = 1);
    ~MenuPainter();
    MenuPainter(const MenuPainter&) = delete;
    MenuPainter& operator=(const MenuPainter&) = delete;

    // Whether the text is antialiased (Xft) rather than in a core X font.
    bool AntialiasedText() const { return font_->Antialiased(); }

    // Lays the bar entries out left to right in a strip of kMenuBarHeight, and their pop-ups'
    // items top to bottom. Font metrics only, no request to the server: any thread.
    void LayOutBar(std::vector<MenuEntry>& bar) const;

    // The bar strip, `width` wide (in the screen's pixels, as the pop-up's size); the entry
    // `highlighted` (or none, -1) marked as open when `popupOpen`, else as selected (from the
    // keyboard, its pop-up not yet open).
    void DrawBar(Window window, int width, const std::vector<MenuEntry>& bar, int highlighted,
                 bool popupOpen = true) const;
    // A pop-up of `size` with `items`, the item `highlighted` (or none, -1) marked, on a window
    // or on the pixmap that becomes its picture.
    void DrawPopup(Drawable drawable, SIZE size, const std::vector<MenuEntry>& items, int highlighted = -1) const;

private:
    void Fill(Window window, const RECT& r, std::uint32_t rgb) const;
    void Frame(Window window, const RECT& r, std::uint32_t rgb) const;
    void DrawText(Window window, int x, const RECT& row, const std::string& text, bool grayed) const;
    void DrawCheckMark(Window window, const RECT& row, bool grayed) const;

    Display* display_;
    const PixelFormat& format_;
    GC gc_;
    double scale_;
    std::unique_ptr<MenuFont> font_;
};

}  // namespace winlayer
