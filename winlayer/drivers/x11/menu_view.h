// The menu bar and its pop-ups as the X11 driver draws them: a copy of the core's menu taken
// when it changes, laid out in pixels, and the core X drawing of it.
#pragma once

#include <X11/Xlib.h>

#include <windows.h>

#include <string>
#include <vector>

#include "user32/menu.h"

namespace winlayer {

struct MenuEntry {
    std::string label;     // without the '&' mnemonic markers
    std::string shortcut;  // the text after a tab, shown right-aligned in a pop-up
    UINT id = 0;
    bool separator = false;
    bool grayed = false;    // drawn dimmed, not selectable
    bool disabled = false;  // drawn normally, not selectable
    bool checked = false;
    bool opensPopup = false;
    std::vector<MenuEntry> popup;
    RECT rect{};  // where it is drawn: in the bar strip, or in its pop-up window
};

std::vector<MenuEntry> ViewOfMenu(const Menu& menu);

// Whether a click on the entry chooses it (or, for a bar entry, opens its pop-up).
bool Selectable(const MenuEntry& entry);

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

    // Lays the bar entries out left to right in a strip of kMenuBarHeight.
    void LayOutBar(std::vector<MenuEntry>& bar) const;
    // Lays a pop-up's entries out top to bottom; returns the pop-up window's size.
    SIZE LayOutPopup(std::vector<MenuEntry>& items) const;

    void DrawBar(Window window, int width, const std::vector<MenuEntry>& bar, int openEntry) const;
    void DrawPopup(Window window, SIZE size, const std::vector<MenuEntry>& items) const;

private:
    int TextWidth(const std::string& text) const;
    void DrawText(Window window, int x, int top, int height, const std::string& text, bool grayed) const;

    Display* display_;
    GC gc_;
    XFontStruct* font_;
    bool fontLoaded_;  // loaded by name (freed with XFreeFont) rather than queried from the GC
};

}  // namespace winlayer
