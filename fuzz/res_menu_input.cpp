/*
 * Feeds one input to the resource readers along three independent routes, so bytes that fail in
 * one still reach the others. Each menu that parses is walked through all its popups, with the
 * state calls' results ignored. The returned Reading counts the first route and flags the last;
 * the lookup by number leaves no trace in it.
 */
#include "res_menu_input.h"

#include <variant>

#include "kernel32/resource_file.h"
#include "user32/menu.h"
#include "user32/menu_template.h"

namespace plasma_fuzz {
namespace {

using winlayer::Menu;

// Addresses every item by position and by its command, as the menu calls would.
void Walk(Menu& root, Menu& menu)
{
    for (UINT position = 0; position < menu.items.size(); ++position) {
        const UINT id = menu.items[position].id;
        // Positions count within the menu at hand, while commands are looked up from the root, so
        // a nested item's id is searched for through the whole tree.
        winlayer::ItemState(menu, position, MF_BYPOSITION);
        winlayer::ItemState(root, id, MF_BYCOMMAND);
        winlayer::CheckItem(root, id, MF_BYCOMMAND | MF_CHECKED);
        winlayer::EnableItem(menu, position, MF_BYPOSITION | MF_GRAYED);
        if (Menu* popup = menu.items[position].popup.get()) {
            Walk(root, *popup);
        }
    }
}

bool ReadMenu(std::span<const std::byte> data)
{
    auto menu = winlayer::ParseMenuTemplate(data);
    if (!menu) {
        return false;
    }
    Walk(*menu.value, *menu.value);
    return true;
}

}  // namespace

Reading ReadResourcesAndMenus(std::span<const std::byte> input)
{
    Reading reading;
    if (auto entries = winlayer::ParseResourceFile(input)) {
        for (const winlayer::ResourceEntry& entry : *entries.value) {
            // The type is a variant; an entry whose type is not held as a number gives null here
            // and is passed over.
            const auto* type = std::get_if<std::uint16_t>(&entry.type);
            if (type != nullptr && *type == winlayer::kResourceTypeMenu) {
                reading.resourceMenus += ReadMenu(entry.data) ? 1 : 0;
            }
        }
    }
    if (auto menu = winlayer::LoadMenuResource(input, 100)) {
        Walk(*menu.value, *menu.value);
    }
    reading.readAsTemplate = ReadMenu(input);
    return reading;
}

}  // namespace plasma_fuzz
