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
// The frame's outer size, the client rectangle within it, and the caption's height.
// What the core's menu loop highlights and opens.
void ShowMenuTracking(const MenuTracking& tracking);
void ShowPlacement(const RECT& frame, const RECT& client);
void ShowWindow(bool visible, bool minimized);
void ShowDestroyed();

}  // namespace winlayer::page
