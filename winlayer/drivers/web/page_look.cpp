/*
 * Builds the JSON by appending members as text. Each helper writes one name and value with a comma
 * after it; PageLookJson runs them over the menu constants and sets the result after the minimum
 * sizes. Names go in unescaped, so they must hold no quotes or backslashes.
 */
#include "drivers/web/page_look.h"

#include <cstdint>
#include <cstdio>

#include "drivers/menu_look.h"

namespace winlayer {
namespace {

void AppendColour(std::string& out, const char* name, std::uint32_t rgb)
{
    char text[48];
    // Only the low 24 bits count, padded to six digits: 0xFF0A0B0C gives #0A0B0C.
    std::snprintf(text, sizeof text, "\"%s\":\"#%06X\",", name, static_cast<unsigned>(rgb & 0xFFFFFF));
    out += text;
}

void AppendLength(std::string& out, const char* name, double pixels)
{
    // The longest name passed, popup-separator-height, has 22 characters, which leaves room for
    // any number %g writes; a longer text would be cut and lose its comma.
    char text[48];
    std::snprintf(text, sizeof text, "\"%s\":%g,", name, pixels);
    out += text;
}

}  // namespace

std::string PageLookJson(SIZE minimumWindow)
{
    namespace look = menu_look;
    std::string menu;
    AppendColour(menu, "bar", look::kBar);
    AppendColour(menu, "bar-hot-fill", look::kBarHotFill);
    AppendColour(menu, "bar-hot-border", look::kBarHotBorder);
    AppendColour(menu, "bar-open-fill", look::kBarOpenFill);
    AppendColour(menu, "bar-open-border", look::kBarOpenBorder);
    AppendColour(menu, "popup", look::kPopup);
    AppendColour(menu, "popup-border", look::kPopupBorder);
    AppendColour(menu, "popup-hot", look::kPopupHot);
    AppendColour(menu, "separator", look::kSeparator);
    AppendColour(menu, "text", look::kText);
    AppendColour(menu, "grayed-text", look::kGrayedText);
    AppendLength(menu, "text-pixels", look::kTextPixels);
    AppendLength(menu, "bar-padding", look::kBarPadding);
    AppendLength(menu, "popup-item-height", look::kPopupItemHeight);
    AppendLength(menu, "popup-separator-height", look::kPopupSeparatorHeight);
    AppendLength(menu, "popup-right-padding", look::kPopupRightPadding);
    AppendLength(menu, "shortcut-gap", look::kShortcutGap);
    AppendLength(menu, "popup-check-column", look::kPopupCheckColumn);
    AppendLength(menu, "popup-border-width", look::kPopupBorderWidth);
    AppendLength(menu, "popup-padding", look::kPopupPadding);
    // At least one member must have been appended by now, as back() needs a string that is not
    // empty.
    menu.back() = '}';  // the last member's comma
    return "{\"minimumWidth\":" + std::to_string(minimumWindow.cx) +
           ",\"minimumHeight\":" + std::to_string(minimumWindow.cy) + ",\"menu\":{" + menu + "}";
}

}  // namespace winlayer
