// Building a menu tree from RT_MENU resource data, in either template format: the
// extended one (MENUEX, version 1) or the classic one (version 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "kernel32/parsed.h"
#include "user32/menu.h"

namespace winlayer {

// Pop-ups nested deeper than this inside the top-level menu make a template invalid.
inline constexpr int kMaxMenuNesting = 32;

// The menu a template describes. Texts become ANSI (Windows-1252, '?' for what it
// cannot show). A classic item's MF_GRAYED, MF_DISABLED and MF_CHECKED flags become the
// same state bits a MENUEX template gives (so MFS_GRAYED from MENUEX reads as 3), and a
// classic item with flags 0, id 0 and empty text is a separator. Any malformed template
// (truncated, unknown version, bad offset, text without terminator, no end flag, a
// pop-up with no items, nesting past kMaxMenuNesting) is an error. A template that
// ends right after its header, as the resource compiler writes an empty MENU, is an
// empty menu. Bytes after the last item are ignored.
Parsed<Menu> ParseMenuTemplate(std::span<const std::byte> data);

// The menu resource `menuId` (RT_MENU, any language) of a .res file.
Parsed<Menu> LoadMenuResource(std::span<const std::byte> resFile, std::uint16_t menuId);

}  // namespace winlayer
