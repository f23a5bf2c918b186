// The menu bar and its pop-ups as the X11 driver draws them: the shown menu laid out in pixels,
// and the core X drawing of it.
#pragma once

#include <X11/Xlib.h>

#include <windows.h>

#include <string>
#include <vector>

#include "drivers/shown_menu.h"

namespace winlayer {

struct PixelRect {
    RECT rect{};       // where it is drawn: in the bar strip, or in its pop-up window
    SIZE popupSize{};  // for a bar entry that opens a pop-up, the pop-up window's size
};
using MenuEntry = ShownMenuItem<PixelRect>;

// The width of the column at the left of a pop-up item, before its label: where its check
// mark goes.
constexpr int kPopupCheckColumn = 18;

// The entry under (x, y), or -1.
int EntryAt(const std::vector<MenuEntry>& entries, int x, int y);

// Draws with one font and one graphics context on the screen's default visual, which the
// driver requires to be 24-bit TrueColor (so a pixel value is 0xRRGGBB).
class MenuPainter {
public:
    MenuPainter(Display* display, Window root);
    ~MenuPainter();
    MenuPainter(const MenuPainter&) = delete;
    MenuPainter& operator=(const MenuPainter&) = delete;

    // Lays the bar entries out left to right in a strip of kMenuBarHeight, and their pop-ups'
    // items top to bottom.
    void LayOutBar(std::vector<MenuEntry>& bar) const;

    // `highlighted`: the bar entry or pop-up item the menu loop highlights, or -1.
    void DrawBar(Window window, int width, const std::vector<MenuEntry>& bar, int highlighted) const;
    void DrawPopup(Window window, SIZE size, const std::vector<MenuEntry>& items, int highlighted) const;

private:
    // Returns the pop-up window's size.
    SIZE LayOutPopup(std::vector<MenuEntry>& items) const;
    int TextWidth(const std::string& text) const;
    void DrawText(Window window, int x, int top, int height, const std::string& text, bool grayed,
                  bool highlighted = false) const;

    Display* display_;
    GC gc_;
    XFontStruct* font_;
    bool fontLoaded_;  // loaded by name (freed with XFreeFont) rather than queried from the GC
};

}  // namespace winlayer
