// The core X font the menu falls back to: server-side glyphs, no antialiasing.
#include <string>

#include "drivers/shown_text.h"
#include "drivers/x11/menu_font.h"

namespace winlayer {

namespace {

// Latin-1, which core fonts are indexed by; characters outside it show as '?'.
std::string ToLatin1(std::string_view ansi)
{
    // One byte in, one byte out: the length never changes, so measuring and drawing agree
    // character by character.
    std::string out(ansi);
    for (char& ch : out) {
        const char32_t code = AnsiCharacter(ch);
        // The euro sign, byte 0x80 in Windows-1252, is U+20AC and becomes '?'; U+00E9 fits in a
        // byte and is kept.
        ch = code <= 0xFF ? static_cast<char>(code) : '?';
    }
    return out;
}

// Owns its GC and font description, but keeps only a pointer to the display and a reference to the
// format, which must both outlive it. The widths are measured through the same ToLatin1 that Draw
// uses, so TextWidth fits what is drawn, '?' included.
class CoreMenuFont : public MenuFont {
public:
    CoreMenuFont(Display* display, Window root, const PixelFormat& format)
        : display_(display), format_(format), gc_(XCreateGC(display, root, 0, nullptr))
    {
        const char* const names[] = {
            "-*-dejavu sans-medium-r-normal--12-*-*-*-*-*-iso8859-1",
            "-*-helvetica-medium-r-normal--12-*-*-*-*-*-iso8859-1",
            "fixed",
        };
        for (const char* name : names) {
            if ((font_ = XLoadQueryFont(display, name)) != nullptr) {
                loaded_ = true;
                // XDrawString draws with the GC's font, so without this the text would not match
                // the metrics in font_.
                XSetFont(display, gc_, font_->fid);
                break;
            }
        }
        // No name opened: the GC still has the server's default font, which can be queried through
        // the GC's own id. If even that fails, font_ stays null, the base class's ascent and
        // descent stand and each character counts as 6 pixels wide.
        if (font_ == nullptr) {
            font_ = XQueryFont(display, XGContextFromGC(gc_));
        }
        if (font_ != nullptr) {
            ascent_ = font_->ascent;
            descent_ = font_->descent;
        }
        for (int byte = 0; byte < 256; ++byte) {
            const std::string one = ToLatin1(std::string(1, static_cast<char>(byte)));
            advances_[static_cast<std::size_t>(byte)] = font_ == nullptr ? 6 : XTextWidth(font_, one.data(), 1);
        }
    }
    ~CoreMenuFont() override
    {
        // XFreeFont also closes the font on the server, which is right only for one opened by
        // name. The queried description has no font of its own to close, so only its client-side
        // memory is freed.
        if (loaded_) {
            XFreeFont(display_, font_);
        } else if (font_ != nullptr) {
            XFreeFontInfo(nullptr, font_, 1);
        }
        XFreeGC(display_, gc_);
    }
    CoreMenuFont(const CoreMenuFont&) = delete;
    CoreMenuFont& operator=(const CoreMenuFont&) = delete;

    bool Antialiased() const override { return false; }

    void Draw(Drawable drawable, int x, int baseline, std::string_view ansi, std::uint32_t rgb) const override
    {
        const std::string text = ToLatin1(ansi);
        // The GC is shared by all calls, so the colour is set before each string.
        XSetForeground(display_, gc_, format_.PixelOf(rgb));
        XDrawString(display_, drawable, gc_, x, baseline, text.data(), static_cast<int>(text.size()));
    }

    bool DrawCheckMark(Drawable, int, int, std::uint32_t) const override { return false; }

private:
    Display* display_;
    const PixelFormat& format_;
    GC gc_;
    XFontStruct* font_ = nullptr;
    bool loaded_ = false;  // loaded by name (freed with XFreeFont) rather than queried from the GC
};

}  // namespace

std::unique_ptr<MenuFont> OpenCoreMenuFont(Display* display, Window root, const PixelFormat& format)
{
    return std::make_unique<CoreMenuFont>(display, root, format);
}

}  // namespace winlayer
