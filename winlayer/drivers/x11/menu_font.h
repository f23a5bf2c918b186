// The font the menu bar and its pop-ups are drawn in: the desktop's sans-serif, antialiased,
// through Xft and fontconfig where the driver is built with Xft and such a font opens; a core
// X font otherwise. Each character's width is measured once, when the font opens, so that
// laying a menu out asks nothing of the server and is safe from any thread.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "drivers/x11/pixel_format.h"

namespace winlayer {

class MenuFont {
public:
    virtual ~MenuFont() = default;

    // The width of ANSI (Windows-1252) text, in pixels: its characters' advances.
    int TextWidth(std::string_view ansi) const
    {
        int width = 0;
        for (const char ch : ansi) {
            width += advances_[static_cast<unsigned char>(ch)];
        }
        return width;
    }
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    virtual bool Antialiased() const = 0;

    // Draws ANSI text in the colour 0xRRGGBB with its baseline at `baseline`. Driver thread.
    virtual void Draw(Drawable drawable, int x, int baseline, std::string_view ansi, std::uint32_t rgb) const = 0;
    // Draws the check mark character (U+2714, a heavy check mark) with its box's left edge at `x`; false when the
    // font has no such character, and the painter draws the mark itself.
    virtual bool DrawCheckMark(Drawable drawable, int x, int baseline, std::uint32_t rgb) const = 0;
    // The width of the check mark character, 0 without one.
    int CheckMarkWidth() const { return checkMarkWidth_; }

protected:
    MenuFont() = default;
    std::array<int, 256> advances_{};  // by ANSI byte
    int ascent_ = 10;
    int descent_ = 3;
    int checkMarkWidth_ = 0;
};

// The antialiased sans-serif font of about 9 points (12 pixels) times `scale`, or null when the
// driver has no Xft or no font opens.
std::unique_ptr<MenuFont> OpenAntialiasedMenuFont(Display* display, int screen, Visual* visual, Colormap colormap,
                                                  double scale);
// A core X font: a sans-serif one of 12 pixels when the server has one, else "fixed", else the
// server's default font. Never null.
std::unique_ptr<MenuFont> OpenCoreMenuFont(Display* display, Window root, const PixelFormat& format);

}  // namespace winlayer
