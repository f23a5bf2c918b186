// What the driver tells the page, delivered on the browser's main thread in the order sent. The
// caller never waits for the page: each call is queued and returns.
#pragma once

#include <windows.h>

#include <string>

#include "user32/driver.h"

namespace winlayer::page {

void ShowTitle(const std::string& utf8);
// The menu bar as page/plasma.js draws it (drivers/web/menu_json.h).
void ShowMenu(const std::string& json);
// What the core's menu loop highlights and opens.
void ShowMenuTracking(const MenuTracking& tracking);
// The frame's outer size, where the menu bar and the client area lie within it, the caption's
// height, and whether the window is shown, and minimised.
void ShowPlacement(const Placement& placement);
void ShowDestroyed();

}  // namespace winlayer::page
