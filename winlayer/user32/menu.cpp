/*
 * Looks up a menu item through FindItem, which all three state calls share, then reads its bits or
 * rewrites them in place, a failed lookup returning before anything changes.
 */
#include "user32/menu.h"

namespace winlayer {

namespace {

const MenuItem* FindCommand(const Menu& menu, UINT id)
{
    for (const MenuItem& entry : menu.items) {
        if (entry.popup) {
            if (const MenuItem* inside = FindCommand(*entry.popup, id)) {
                return inside;
            }
        } else if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

constexpr UINT kEnableBits = MF_GRAYED | MF_DISABLED;
constexpr UINT kNotFound = static_cast<UINT>(-1);

}  // namespace

const MenuItem* FindItem(const Menu& menu, UINT item, UINT flags)
{
    if (flags & MF_BYPOSITION) {
        // Positions are unsigned, so a caller's -1 becomes a huge value and fails this bound too.
        return item < menu.items.size() ? &menu.items[item] : nullptr;
    }
    return FindCommand(menu, item);
}

MenuItem* FindItem(Menu& menu, UINT item, UINT flags)
{
    // Casting const away is sound because the menu came in as non-const.
    return const_cast<MenuItem*>(FindItem(static_cast<const Menu&>(menu), item, flags));
}

DWORD CheckItem(Menu& menu, UINT item, UINT flags)
{
    MenuItem* found = FindItem(menu, item, flags);
    if (!found) {
        return static_cast<DWORD>(-1);
    }
    const DWORD previous = found->state & MF_CHECKED;
    found->state = (found->state & ~UINT{MF_CHECKED}) | (flags & MF_CHECKED);
    return previous;
}

BOOL EnableItem(Menu& menu, UINT item, UINT flags)
{
    MenuItem* found = FindItem(menu, item, flags);
    if (!found) {
        return -1;
    }
    const BOOL previous = static_cast<BOOL>(found->state & kEnableBits);
    // Both bits are replaced together: state 3 with flags MF_GRAYED (1) becomes 1, and flags 0
    // enables the item.
    found->state = (found->state & ~kEnableBits) | (flags & kEnableBits);
    return previous;
}

UINT ItemState(const Menu& menu, UINT item, UINT flags)
{
    const MenuItem* found = FindItem(menu, item, flags);
    if (!found) {
        return kNotFound;
    }
    const UINT bits = found->type | found->state;
    if (found->popup) {
        // The mask keeps higher type bits out of the count: three items under a pop-up with state
        // 3 give 0x313.
        return static_cast<UINT>(found->popup->items.size()) << 8 | ((bits | MF_POPUP) & 0xFF);
    }
    return bits;
}

}  // namespace winlayer
