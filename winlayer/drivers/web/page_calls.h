// What the driver tells the page, delivered on the browser's main thread in the order sent. The
// caller never waits for the page: each call is queued and returns.
#pragma once

#include <windows.h>

#include <string>

#include "user32/driver.h"

namespace winlayer::page {

// How the page draws the window (drivers/web/page_look.h): once, before any window.
void ShowLook(const std::string& json);
void ShowTitle(const std::string& utf8);
// The menu bar as the page draws it (drivers/web/menu_json.h).
void ShowMenu(const std::string& json);
// What the core's menu loop highlights and opens.
void ShowMenuTracking(const MenuTracking& tracking);
// Where the frame is on the page (the core's screen), its outer size, where the menu bar and the
// client area lie within it, the caption's height, and whether the window is shown, and
// minimised.
void ShowPlacement(const Placement& placement);
void ShowDestroyed();

}  // namespace winlayer::page
