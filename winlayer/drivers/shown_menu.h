// A menu as a display shows it: a copy of the core's menu, taken when it changes, with each
// item's text as shown and the state that drawing and clicking need. `Place` is where a driver
// lays an item out (pixels, character cells); an item is one.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "drivers/shown_text.h"
#include "user32/driver.h"

namespace winlayer {

template <typename Place>
struct ShownMenuItem : Place {
    std::string label;     // ANSI, without the '&' mnemonic markers
    std::string shortcut;  // the text after a tab, shown right-aligned in a pop-up
    UINT id = 0;
    bool separator = false;
    bool grayed = false;    // drawn dimmed, not selectable
    bool disabled = false;  // not selectable, drawn normally unless grayed too
    bool checked = false;
    bool opensPopup = false;
    std::vector<ShownMenuItem> popup;

    // Whether a click on the item chooses it (or, for a bar entry, opens its pop-up).
    bool Selectable() const { return !separator && !grayed && !disabled; }
};

template <typename Place>
std::vector<ShownMenuItem<Place>> ShownMenuOf(const Menu& menu)
{
    std::vector<ShownMenuItem<Place>> items;
    items.reserve(menu.items.size());
    for (const MenuItem& source : menu.items) {
        ShownMenuItem<Place> item;
        const std::size_t tab = source.text.find('\t');
        item.label = WithoutMnemonics(source.text.substr(0, tab));
        if (tab != std::string::npos) {
            item.shortcut = WithoutMnemonics(source.text.substr(tab + 1));
        }
        item.id = source.id;
        item.separator = (source.type & MFT_SEPARATOR) != 0;
        item.grayed = (source.state & MF_GRAYED) != 0;
        item.disabled = (source.state & MF_DISABLED) != 0;
        item.checked = (source.state & MF_CHECKED) != 0;
        if (source.popup) {
            item.opensPopup = true;
            item.popup = ShownMenuOf<Place>(*source.popup);
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace winlayer
