// How the X11 driver draws the menu: the bar and a pop-up drawn by its painter on windows of
// the display, for each highlight the menu's tracking can ask for, and read back pixel by pixel
// against the colours of the light look. With antialiased text and with the core-font fallback.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "common/cannot_run.h"
#include "drivers/menu_look.h"
#include "drivers/x11/menu_view.h"
#include "drivers/x11/x_connection.h"
#include "menu_reading.h"
#include "user32/metrics.h"

namespace {

namespace colours = winlayer::menu_look;
using winlayer::MenuEntry;
using winlayer::MenuPainter;
using winlayer::MenuText;

// The program's menu, as the driver receives it.
std::vector<MenuEntry> ProgramMenu()
{
    auto item = [](const char* label, bool checked, bool grayed) {
        MenuEntry entry;
        entry.label = label;
        entry.checked = checked;
        entry.grayed = grayed;
        return entry;
    };
    MenuEntry options = item("Options", false, false);
    options.opensPopup = true;
    MenuEntry separator;
    separator.separator = true;
    options.popup = {item("CPU", true, false), item("CPU Optimized", false, true), item("MMX", false, true),
                     separator, item("Optimal Size", true, false)};
    return {options, item("Exit", false, false)};
}

// An image read back from a window, as 0xRRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    std::uint32_t At(POINT p) const { return At(static_cast<int>(p.x), static_cast<int>(p.y)); }
    // The grey level of the darkest pixel of a rectangle that is not `background`; 255 for none.
    int Darkest(const RECT& r, std::uint32_t background) const
    {
        int darkest = 255;
        for (int y = static_cast<int>(r.top); y < r.bottom; ++y) {
            for (int x = static_cast<int>(r.left); x < r.right; ++x) {
                if (At(x, y) != background) {
                    darkest = std::min(darkest, x11_tests::GreyLevel(At(x, y)));
                }
            }
        }
        return darkest;
    }
    // The pixels of a rectangle that pass `test`.
    int Count(const RECT& r, const std::function<bool(std::uint32_t)>& test) const
    {
        int count = 0;
        for (int y = static_cast<int>(r.top); y < r.bottom; ++y) {
            for (int x = static_cast<int>(r.left); x < r.right; ++x) {
                count += test(At(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
};

class MenuLook : public ::testing::TestWithParam<MenuText> {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) {
            CANNOT_RUN("no X display; the test command runs these under Xvfb");
        }
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        winlayer::InstallErrorCounter();
        const int screen = DefaultScreen(display_);
        if (DefaultDepth(display_, screen) != 24) {
            CANNOT_RUN("reads the colours exactly, on a 24-bit screen");
        }
        format_ = winlayer::PixelFormat::OfScreen(display_, screen, nullptr);
        ASSERT_TRUE(format_.has_value());
        painter_.emplace(display_, screen, DefaultVisual(display_, screen), *format_, GetParam());
        menu_ = ProgramMenu();
        painter_->LayOutBar(menu_);
    }

    void TearDown() override
    {
        painter_.reset();
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }

    // Draws with `draw` on a window of `width` x `height` shown at the top left of the screen,
    // as the driver's pop-ups are (not managed by a window manager), and reads it back.
    Picture Drawn(int width, int height, const std::function<void(Window)>& draw)
    {
        const int screen = DefaultScreen(display_);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0;
        const Window window =
            XCreateWindow(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display_, window);
        draw(window);
        XSync(display_, False);
        Picture picture{width, height, {}};
        if (XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
                }
            }
            XDestroyImage(image);
        }
        XDestroyWindow(display_, window);
        XSync(display_, False);
        return picture;
    }

    Picture Bar(int highlighted, bool popupOpen)
    {
        return Drawn(kWidth, winlayer::kMenuBarHeight, [&](Window w) {
            painter_->DrawBar(w, kWidth, menu_, highlighted, popupOpen);
        });
    }

    Picture Popup(int highlighted)
    {
        const SIZE size = menu_[0].popupSize;
        return Drawn(static_cast<int>(size.cx), static_cast<int>(size.cy),
                     [&](Window w) { painter_->DrawPopup(w, size, menu_[0].popup, highlighted); });
    }

    const RECT& ItemRect(std::size_t item) const { return menu_[0].popup[item].rect; }
    // Where an item's label is drawn, and its check mark.
    RECT LabelArea(std::size_t item) const
    {
        RECT r = ItemRect(item);
        r.left += winlayer::menu_look::kPopupCheckColumn;
        return r;
    }
    RECT CheckArea(std::size_t item) const
    {
        RECT r = ItemRect(item);
        r.right = r.left + winlayer::menu_look::kPopupCheckColumn;
        return r;
    }

    static constexpr int kWidth = 256;
    Display* display_ = nullptr;
    std::optional<winlayer::PixelFormat> format_;
    std::optional<MenuPainter> painter_;
    std::vector<MenuEntry> menu_;
};

void InflateBy(RECT& r, int by)
{
    r.left -= by;
    r.top -= by;
    r.right += by;
    r.bottom += by;
}

auto Is(std::uint32_t colour)
{
    return [colour](std::uint32_t p) { return p == colour; };
}

TEST_P(MenuLook, TheBarIsLightAndMarksItsOpenOrSelectedEntryInTheAccentColour)
{
    const RECT options = menu_[0].rect;
    const RECT exit = menu_[1].rect;
    EXPECT_EQ(options.bottom, winlayer::kMenuBarHeight);
    EXPECT_EQ(options.right, exit.left);

    struct Case {
        int highlighted;
        bool popupOpen;
        std::uint32_t fill;
        std::uint32_t border;
    };
    for (const Case c : {Case{0, true, colours::kBarOpenFill, colours::kBarOpenBorder},
                         Case{0, false, colours::kBarHotFill, colours::kBarHotBorder}}) {
        SCOPED_TRACE(c.popupOpen ? "open" : "selected");
        const Picture bar = Bar(c.highlighted, c.popupOpen);
        EXPECT_EQ(bar.At(kWidth - 1, 0), colours::kBar);
        EXPECT_EQ(bar.At(kWidth - 1, winlayer::kMenuBarHeight - 1), colours::kBar);
        // The entry's outline, its fill inside, its label drawn over the fill.
        EXPECT_EQ(bar.At(options.left, options.top), c.border);
        EXPECT_EQ(bar.At(options.right - 1, options.bottom - 1), c.border);
        EXPECT_EQ(bar.At(options.left + 1, options.top + 1), c.fill);
        RECT optionsInside = options;
        InflateBy(optionsInside, -1);
        EXPECT_EQ(x11_tests::InkOf(bar.Darkest(optionsInside, c.fill)), x11_tests::Ink::Normal);
        // "Exit" is not highlighted: its label on the bar's own colour.
        EXPECT_EQ(bar.At(exit.left, exit.top), colours::kBar);
        EXPECT_EQ(x11_tests::InkOf(bar.Darkest(exit, colours::kBar)), x11_tests::Ink::Normal);
        EXPECT_EQ(bar.Count(exit, Is(c.fill)), 0);
    }
    const Picture plain = Bar(-1, false);
    EXPECT_EQ(plain.At(options.left, options.top), colours::kBar);
    EXPECT_EQ(plain.Count(RECT{0, 0, kWidth, winlayer::kMenuBarHeight}, Is(colours::kBarOpenFill)), 0);
}

TEST_P(MenuLook, ThePopupShowsTheHighlightedItemCheckMarksGrayedTextAndASeparator)
{
    const SIZE size = menu_[0].popupSize;
    for (const int highlighted : {-1, 0, 4}) {
        SCOPED_TRACE("highlighted item " + std::to_string(highlighted));
        const Picture popup = Popup(highlighted);
        // A thin light-grey border round the light background.
        EXPECT_EQ(popup.At(0, 0), colours::kPopupBorder);
        EXPECT_EQ(popup.At(static_cast<int>(size.cx) - 1, static_cast<int>(size.cy) - 1), colours::kPopupBorder);
        EXPECT_EQ(popup.At(1, 1), colours::kPopup);
        for (const std::size_t item : {std::size_t{0}, std::size_t{4}}) {
            const POINT corner{ItemRect(item).left, ItemRect(item).top};
            EXPECT_EQ(popup.At(corner), static_cast<int>(item) == highlighted ? colours::kPopupHot : colours::kPopup)
                << "item " << item;
        }
        // Checked items show a mark in the check column; the others none.
        for (std::size_t item = 0; item < 5; ++item) {
            const std::uint32_t background = static_cast<int>(item) == highlighted ? colours::kPopupHot : colours::kPopup;
            const int marked = popup.Count(CheckArea(item), [&](std::uint32_t p) { return p != background; });
            if (item == 0 || item == 4) {
                EXPECT_GE(marked, 8) << "no check mark on item " << item;
                EXPECT_EQ(x11_tests::InkOf(popup.Darkest(CheckArea(item), background)), x11_tests::Ink::Normal);
            } else {
                EXPECT_EQ(marked, 0) << "a check mark on item " << item;
            }
        }
        // Normal labels in black, grayed ones in grey.
        for (std::size_t item = 0; item < 5; ++item) {
            if (item == 3) {
                continue;  // the separator
            }
            const std::uint32_t background = static_cast<int>(item) == highlighted ? colours::kPopupHot : colours::kPopup;
            const bool grayed = item == 1 || item == 2;
            EXPECT_EQ(x11_tests::InkOf(popup.Darkest(LabelArea(item), background)),
                      grayed ? x11_tests::Ink::Grayed : x11_tests::Ink::Normal)
                << "item " << item;
        }
        // The separator: one thin line across the label column.
        const RECT separator = LabelArea(3);
        const int line = static_cast<int>(separator.right - separator.left);
        EXPECT_EQ(popup.Count(separator, Is(colours::kSeparator)), line);
    }
}

TEST_P(MenuLook, TextIsAntialiasedWhenXftDrawsIt)
{
    const Picture popup = Popup(-1);
    // Antialiased glyph edges blend text and background into greys that are neither.
    const int blended = popup.Count(LabelArea(0), [](std::uint32_t p) {
        return p != colours::kText && p != colours::kPopup;
    });
#ifdef WINLAYER_X11_HAS_XFT
    if (GetParam() == MenuText::Antialiased) {
        EXPECT_TRUE(painter_->AntialiasedText());
        EXPECT_GT(blended, 10);
        return;
    }
#endif
    EXPECT_FALSE(painter_->AntialiasedText());
    EXPECT_EQ(blended, 0);
}

INSTANTIATE_TEST_SUITE_P(Text, MenuLook, ::testing::Values(MenuText::Antialiased, MenuText::CoreFont),
                         [](const ::testing::TestParamInfo<MenuText>& info) {
                             return info.param == MenuText::Antialiased ? "Antialiased" : "CoreFont";
                         });

}  // namespace
