// The antialiased menu font, through Xft: glyphs rendered on the client by FreeType and
// composited by the server's RENDER extension.
#include <X11/Xft/Xft.h>

#include <string>

#include "drivers/menu_look.h"
#include "drivers/shown_text.h"
#include "drivers/x11/menu_font.h"

namespace winlayer {
namespace {

// The desktop's user-interface font at 9 points on a 96 dpi screen.
constexpr char kCheckMark[] = "\xE2\x9C\x94";  // U+2714 in UTF-8
// The same character as kCheckMark, in the form XftCharExists takes; the two must change together.
constexpr FcChar32 kCheckMarkCode = 0x2714;

// Measures every ANSI byte once in the constructor, and afterwards only draws. Text goes to Xft as
// UTF-8, both for measuring and for drawing.
class XftMenuFont : public MenuFont {
public:
    // Takes over `font`, which must not be null and is closed in the destructor; the display must
    // still be open then.
    XftMenuFont(Display* display, Visual* visual, Colormap colormap, XftFont* font)
        : display_(display), visual_(visual), colormap_(colormap), font_(font)
    {
        ascent_ = font->ascent;
        descent_ = font->descent;
        for (int byte = 0; byte < 256; ++byte) {
            advances_[static_cast<std::size_t>(byte)] = Advance(AnsiToUtf8(std::string(1, static_cast<char>(byte))));
        }
        // Asked first because Xft would otherwise measure whatever it shows for a missing
        // character. Without the mark the width stays 0, which DrawCheckMark takes as its absence.
        if (XftCharExists(display, font, kCheckMarkCode)) {
            checkMarkWidth_ = Advance(kCheckMark);
        }
    }
    ~XftMenuFont() override { XftFontClose(display_, font_); }
    XftMenuFont(const XftMenuFont&) = delete;
    XftMenuFont& operator=(const XftMenuFont&) = delete;

    bool Antialiased() const override { return true; }

    void Draw(Drawable drawable, int x, int baseline, std::string_view ansi, std::uint32_t rgb) const override
    {
        DrawUtf8(drawable, x, baseline, AnsiToUtf8(ansi), rgb);
    }

    bool DrawCheckMark(Drawable drawable, int x, int baseline, std::uint32_t rgb) const override
    {
        if (checkMarkWidth_ == 0) {
            return false;
        }
        DrawUtf8(drawable, x, baseline, kCheckMark, rgb);
        return true;
    }

private:
    int Advance(const std::string& utf8) const
    {
        XGlyphInfo extents{};
        XftTextExtentsUtf8(display_, font_, reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()),
                           &extents);
        // The pen's advance rather than the width of the ink: a space has no ink but still moves
        // the text after it along.
        return extents.xOff;
    }

    // Makes its XftDraw and colour anew for each call, as the drawable may be a window or a
    // pixmap, and releases both before it returns. XRenderColor has 16 bits a channel, so each
    // byte is multiplied by 0x101, which repeats it: 0x6D becomes 0x6D6D, and 0xFF the full
    // 0xFFFF. The alpha of 0xFFFF makes the text opaque.
    void DrawUtf8(Drawable drawable, int x, int baseline, const std::string& utf8, std::uint32_t rgb) const
    {
        XftDraw* draw = XftDrawCreate(display_, drawable, visual_, colormap_);
        if (draw == nullptr) {
            return;
        }
        // A TrueColor visual's colour is computed here, not allocated on the server.
        const XRenderColor value{static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101),
                                 static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101),
                                 static_cast<unsigned short>((rgb & 0xFF) * 0x101), 0xFFFF};
        XftColor colour{};
        // Without a colour the text is left out, but the XftDraw below must still be destroyed.
        if (XftColorAllocValue(display_, visual_, colormap_, &value, &colour)) {
            XftDrawStringUtf8(draw, &colour, font_, x, baseline, reinterpret_cast<const FcChar8*>(utf8.data()),
                              static_cast<int>(utf8.size()));
            XftColorFree(display_, visual_, colormap_, &colour);
        }
        XftDrawDestroy(draw);
    }

    Display* display_;
    Visual* visual_;
    Colormap colormap_;
    XftFont* font_;
};

}  // namespace

std::unique_ptr<MenuFont> OpenAntialiasedMenuFont(Display* display, int screen, Visual* visual, Colormap colormap,
                                                  double scale)
{
    // The size is given in pixels, so the screen's dpi does not alter it; only `scale` does.
    // XftFontOpen reads its arguments in threes of name, type and value up to the closing null, so
    // a value must have exactly the type named before it, as the double does here.
    XftFont* font = XftFontOpen(display, screen, XFT_FAMILY, XftTypeString, "sans-serif", XFT_PIXEL_SIZE, XftTypeDouble,
                                menu_look::kTextPixels * scale, XFT_ANTIALIAS, XftTypeBool, True, nullptr);
    if (font == nullptr) {
        return nullptr;
    }
    // From here the MenuFont owns the font and closes it.
    return std::make_unique<XftMenuFont>(display, visual, colormap, font);
}

}  // namespace winlayer
