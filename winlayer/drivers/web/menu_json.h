// The menu bar as the page draws it: JSON of the bar's entries and their pop-ups, text in UTF-8.
#pragma once

#include <string>

#include "user32/driver.h"

namespace winlayer {

// [{"label": "Options", "id": 0, "popup": [{"label": "Optimal Size", "shortcut": "", "id": 40001,
// "separator": false, "grayed": false, "disabled": false, "checked": true}, ...]}, ...]
// Every item has every field; "popup" is present on the items that open one.
std::string MenuJson(const Menu& bar);

}  // namespace winlayer
