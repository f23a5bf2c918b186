// How the menu bar and its pop-ups look on every display that draws them in pixels: today's light
// Windows look, the system accent's light blue marking the open or selected bar entry and the
// highlighted item. Colours are 0xRRGGBB; lengths are logical pixels (a display at another scale
// multiplies them). The displays' tests read the screen against these.
#pragma once

#include <cstdint>

namespace winlayer::menu_look {

inline constexpr std::uint32_t kBar = 0xFFFFFF;
inline constexpr std::uint32_t kBarHotFill = 0xE5F3FF;     // selected, its pop-up not open
inline constexpr std::uint32_t kBarHotBorder = 0xCCE8FF;
inline constexpr std::uint32_t kBarOpenFill = 0xCCE8FF;    // its pop-up open
inline constexpr std::uint32_t kBarOpenBorder = 0x99D1FF;
inline constexpr std::uint32_t kPopup = 0xF2F2F2;
inline constexpr std::uint32_t kPopupBorder = 0xCCCCCC;
inline constexpr std::uint32_t kPopupHot = 0x91C9F7;       // the highlighted item
inline constexpr std::uint32_t kSeparator = 0xD7D7D7;
inline constexpr std::uint32_t kText = 0x000000;
inline constexpr std::uint32_t kGrayedText = 0x6D6D6D;

// The text: the desktop's sans-serif at this height (about 9 points at 96 dots an inch).
inline constexpr double kTextPixels = 12.0;
inline constexpr int kBarPadding = 7;  // each side of a bar entry's text
inline constexpr int kPopupItemHeight = 22;
inline constexpr int kPopupSeparatorHeight = 9;
inline constexpr int kPopupRightPadding = 22;
inline constexpr int kShortcutGap = 24;
// The width of the column at the left of a pop-up item, before its label: where its check mark
// goes.
inline constexpr int kPopupCheckColumn = 28;
// The pop-up's border, and the space between it and the items.
inline constexpr int kPopupBorderWidth = 1;
inline constexpr int kPopupPadding = 2;

}  // namespace winlayer::menu_look
