// The driver's pure translations: ANSI titles into the encodings of the two X title
// properties, X keysyms into virtual keys, and the screen's scale out of its settings.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include "drivers/shown_text.h"
#include "drivers/keysym_mapping.h"
#include "drivers/x11/screen_scale.h"
#include "drivers/x11/title_text.h"
#include "user32/menu_constants.h"

namespace {

// One ANSI title with the exact bytes that each of the two conversions must give for it.
struct TitleCase {
    std::string ansi;
    std::string utf8;
    std::string latin1;
};

class TitleText : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleText, BecomesUtf8AndLatin1)
{
    // A byte that code page 1252 leaves undefined still yields a character: 0x81 becomes EF BF BD,
    // the replacement character U+FFFD.
    EXPECT_EQ(winlayer::AnsiToUtf8(GetParam().ansi), GetParam().utf8);
    // What Latin-1 cannot hold becomes one question mark per character: 0x80, the euro sign, takes
    // three bytes in UTF-8 but a single ? here.
    EXPECT_EQ(winlayer::AnsiToLatin1(GetParam().ansi), GetParam().latin1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleText,
    ::testing::Values(TitleCase{"Plasma 256x200  63 FPS", "Plasma 256x200  63 FPS", "Plasma 256x200  63 FPS"},
                      // Latin-1 letters: two UTF-8 bytes each, unchanged in Latin-1.
                      TitleCase{"Caf\xE9 \xFF", "Caf\xC3\xA9 \xC3\xBF", "Caf\xE9 \xFF"},
                      // 1252's own characters in 0x80..0x9F, and one of the bytes it leaves undefined.
                      TitleCase{"\x80 \x99 \x81", "\xE2\x82\xAC \xE2\x84\xA2 \xEF\xBF\xBD", "? ? ?"},
                      TitleCase{"", "", ""}));

TEST(KeyMapping, GivesTheVirtualKeysTheProgramAndTheLayerUse)
{
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_Escape), static_cast<UINT>(VK_ESCAPE));
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_F4), 0x73u);  // VK_F4, for Alt+F4
    // Letters give the code of their capital whichever case the keysym has, so XK_a and a shifted
    // A are the same key.
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_a), static_cast<UINT>('A'));
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_Z), static_cast<UINT>('Z'));
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_7), static_cast<UINT>('7'));
    // Shift by itself has no virtual key here, which the mapping reports as 0.
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_Shift_L), 0u);
    // The menu's keys.
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_F10), static_cast<UINT>(VK_F10));
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_Alt_L), static_cast<UINT>(VK_MENU));
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_Alt_R), static_cast<UINT>(VK_MENU));
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_Left), static_cast<UINT>(VK_LEFT));
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_Up), static_cast<UINT>(VK_UP));
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_Right), static_cast<UINT>(VK_RIGHT));
    // The keypad's arrow gives the same virtual key as the main one would.
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_KP_Down), static_cast<UINT>(VK_DOWN));
    EXPECT_EQ(winlayer::VirtualKeyOfKeysym(XK_Return), static_cast<UINT>(VK_RETURN));
}

TEST(ScreenScale, ComesFromASettingWithinReason)
{
    EXPECT_EQ(winlayer::ScaleSetting("2"), 2.0);
    EXPECT_EQ(winlayer::ScaleSetting("1.5"), 1.5);
    // 0.25 and 9 are well-formed numbers outside the accepted range; 2x shows that trailing text
    // voids the setting instead of being read as 2.
    for (const char* refused : {"", "0", "-1", "0.25", "9", "2x", "two"}) {
        EXPECT_FALSE(winlayer::ScaleSetting(refused)) << refused;
    }
    // getenv returns null for an unset variable, and null must give no scale.
    EXPECT_FALSE(winlayer::ScaleSetting(nullptr));
}

TEST(ScreenScale, ComesFromXftDpiInTheResourceDatabase)
{
    // 96 dpi counts as scale 1, so 144 gives 144 / 96 = 1.5 and 192 gives 2; a tab or a space may
    // follow the colon.
    EXPECT_EQ(winlayer::ScaleOfXftDpi("Xft.dpi:\t96\n"), 1.0);
    EXPECT_EQ(winlayer::ScaleOfXftDpi("Xft.dpi: 144\n"), 1.5);
    EXPECT_EQ(winlayer::ScaleOfXftDpi("Xcursor.size: 48\nXft.dpi:\t192\nXft.antialias: 1\n"), 2.0);
    // Without the entry the result is empty, not 1.0, so a missing setting stays distinct from a
    // plain 96 dpi.
    EXPECT_FALSE(winlayer::ScaleOfXftDpi("Xcursor.size: 48\n"));
    EXPECT_FALSE(winlayer::ScaleOfXftDpi("Xft.dpi: lots\n"));
    // 9600 parses, but 9600 / 96 would be a scale of 100, which is refused.
    EXPECT_FALSE(winlayer::ScaleOfXftDpi("Xft.dpi: 9600\n"));
    EXPECT_FALSE(winlayer::ScaleOfXftDpi(nullptr));
}

}  // namespace
