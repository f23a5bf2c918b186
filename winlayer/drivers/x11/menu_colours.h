// The colours of the menu bar and its pop-ups, 0xRRGGBB: today's light Windows look, the
// system accent's light blue marking the open or selected bar entry and the highlighted item.
// The X11 tests read the screen against these.
#pragma once

#include <cstdint>

namespace winlayer::menu_colours {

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

}  // namespace winlayer::menu_colours
