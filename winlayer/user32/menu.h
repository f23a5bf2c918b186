// Menus: the item tree and the by-command / by-position state calls on it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace winlayer {

struct Menu;

struct MenuItem {
    UINT type = MFT_STRING;  // MFT_* bits
    UINT state = 0;          // MFS_* bits
    UINT id = 0;
    std::string text;             // ANSI
    std::unique_ptr<Menu> popup;  // set for a pop-up item
};

struct Menu {
    std::vector<MenuItem> items;
};

// The Win32 semantics of the menu state calls, on a tree. `flags` is the call's flags
// argument: MF_BYPOSITION (0x400) addresses `item` as a zero-based position in `menu`
// itself; otherwise (MF_BYCOMMAND) `item` is a command identifier, searched for
// depth first in item order through `menu` and every submenu below it, the first match
// winning. Following the documented rule that an item which opens a submenu must be
// addressed by position, a by-command search descends into pop-up items but never
// matches one itself (a MENUEX pop-up does carry an id; it is still not a command).

// The addressed item, or null when there is none.
MenuItem* FindItem(Menu& menu, UINT item, UINT flags);
const MenuItem* FindItem(const Menu& menu, UINT item, UINT flags);

// CheckMenuItem: sets or clears the item's MF_CHECKED bit from `flags & MF_CHECKED`,
// leaving every other bit alone. Returns the previous `state & MF_CHECKED`, or
// (DWORD)-1 when the item does not exist.
DWORD CheckItem(Menu& menu, UINT item, UINT flags);

// EnableMenuItem: replaces the item's MF_GRAYED | MF_DISABLED bits with `flags & 3`.
// Returns the previous `state & 3` (3 after MFS_GRAYED from a template), or -1 when the
// item does not exist.
BOOL EnableItem(Menu& menu, UINT item, UINT flags);

// GetMenuState: for an item that opens a submenu, (submenu item count << 8) | the low
// byte of its flags (type | state | MF_POPUP); for any other item its type | state
// flags (the MF_* bits share the MFT_* / MFS_* values). (UINT)-1 when the item does
// not exist.
UINT ItemState(const Menu& menu, UINT item, UINT flags);

}  // namespace winlayer
