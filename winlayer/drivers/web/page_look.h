// What the page needs to draw the window as every display does: the menu's colours and metrics
// (drivers/menu_look.h) and the smallest window the core allows, as JSON.
#pragma once

#include <windows.h>

#include <string>

namespace winlayer {

// {"minimumWidth": 112, "minimumHeight": 27, "menu": {"bar": "#FFFFFF", ..., "text-pixels": 12,
// ...}}: each menu_look constant by its name in CSS's manner, colours as #RRGGBB, lengths in
// logical pixels.
std::string PageLookJson(SIZE minimumWindow);

}  // namespace winlayer
