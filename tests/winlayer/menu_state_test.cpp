// CheckMenuItem, EnableMenuItem and GetMenuState semantics on a menu tree: what each
// returns, which bits it changes, and which item a command or a position addresses.
#include "user32/menu.h"

#include <gtest/gtest.h>

#include <vector>

namespace winlayer {
namespace {

MenuItem Item(const char* text, UINT id, UINT state = 0, UINT type = MFT_STRING)
{
    MenuItem item;
    item.type = type;
    item.state = state;
    item.id = id;
    item.text = text;
    return item;
}

MenuItem Popup(const char* text, UINT id, std::vector<MenuItem> items)
{
    MenuItem item = Item(text, id);
    item.popup = std::make_unique<Menu>();
    item.popup->items = std::move(items);
    return item;
}

template<class... Items> std::vector<MenuItem> List(Items&&... items)
{
    std::vector<MenuItem> list;
    (list.push_back(std::move(items)), ...);
    return list;
}

// Bar:  [0] "File" (pop-up, id 500)          [1] "Shallow" 30     [2] "Exit" 40
// File: [0] "Open" 10
//       [1] "Recent" (pop-up, id 0): [0] "Grayed" 20 (MFS_GRAYED)  [1] "Deep" 30
//       [2] separator 0   [3] "Checked" 11 (checked)
Menu Sample()
{
    Menu bar;
    bar.items =
        List(Popup("File", 500,
                   List(Item("Open", 10), Popup("Recent", 0, List(Item("Grayed", 20, MFS_GRAYED), Item("Deep", 30))),
                        Item("", 0, 0, MFT_SEPARATOR), Item("Checked", 11, MFS_CHECKED))),
             Item("Shallow", 30), Item("Exit", 40));
    return bar;
}

const MenuItem& At(const Menu& bar, std::vector<std::size_t> path)
{
    const Menu* menu = &bar;
    const MenuItem* item = nullptr;
    for (std::size_t position : path) {
        item = &menu->items.at(position);
        menu = item->popup.get();
    }
    return *item;
}

enum class Call { Check, Enable, State };

struct Case {
    const char* what;
    Call call;
    UINT item;
    UINT flags;
    DWORD returned;
    std::vector<std::size_t> target;  // the item that must change (empty: nothing changes)
    UINT stateAfter;
};

const Case kCases[] = {
    // CheckMenuItem: returns the previous check bit and touches only that bit.
    {"check an unchecked item", Call::Check, 10, MF_CHECKED, 0, {0, 0}, MF_CHECKED},
    {"uncheck a checked item", Call::Check, 11, MF_UNCHECKED, MF_CHECKED, {0, 3}, 0},
    {"check a checked item", Call::Check, 11, MF_CHECKED, MF_CHECKED, {0, 3}, MF_CHECKED},
    {"check keeps the grayed bits", Call::Check, 20, MF_CHECKED, 0, {0, 1, 0}, MFS_GRAYED | MF_CHECKED},
    {"check ignores enable flags", Call::Check, 10, MF_CHECKED | MF_GRAYED, 0, {0, 0}, MF_CHECKED},
    {"check a missing command", Call::Check, 999, MF_CHECKED, 0xFFFFFFFF, {}, 0},
    // EnableMenuItem: returns the previous bits 1|2 and replaces them with flags & 3.
    {"gray", Call::Enable, 10, MF_GRAYED, 0, {0, 0}, MF_GRAYED},
    {"disable", Call::Enable, 10, MF_DISABLED, 0, {0, 0}, MF_DISABLED},
    {"disable and gray", Call::Enable, 10, MF_DISABLED | MF_GRAYED, 0, {0, 0}, 3},
    {"enable after MFS_GRAYED returns 3", Call::Enable, 20, MF_ENABLED, 3, {0, 1, 0}, 0},
    {"disable after MFS_GRAYED", Call::Enable, 20, MF_DISABLED, 3, {0, 1, 0}, MF_DISABLED},
    {"enable keeps the check mark", Call::Enable, 11, MF_DISABLED, 0, {0, 3}, MF_CHECKED | MF_DISABLED},
    {"enable ignores the check flag", Call::Enable, 10, MF_GRAYED | MF_CHECKED, 0, {0, 0}, MF_GRAYED},
    {"enable a missing command", Call::Enable, 999, MF_GRAYED, 0xFFFFFFFF, {}, 0},
    // By command: depth first in item order, through every submenu.
    {"a command inside a nested pop-up", Call::Check, 20, MF_CHECKED, 0, {0, 1, 0}, MFS_GRAYED | MF_CHECKED},
    {"the deeper of two equal commands comes first", Call::Check, 30, MF_CHECKED, 0, {0, 1, 1}, MF_CHECKED},
    {"a pop-up is not found by its id", Call::Check, 500, MF_CHECKED, 0xFFFFFFFF, {}, 0},
    {"id 0 passes the pop-up with id 0 for the separator", Call::State, 0, MF_BYCOMMAND, MF_SEPARATOR, {}, 0},
    // By position: only in the menu given, pop-ups included.
    {"check by position", Call::Check, 1, MF_BYPOSITION | MF_CHECKED, 0, {1}, MF_CHECKED},
    {"a pop-up by position", Call::Enable, 0, MF_BYPOSITION | MF_GRAYED, 0, {0}, MF_GRAYED},
    {"a position past the end", Call::Check, 3, MF_BYPOSITION | MF_CHECKED, 0xFFFFFFFF, {}, 0},
    {"a position only the submenu has", Call::Enable, 3, MF_BYPOSITION, 0xFFFFFFFF, {}, 0},
    // GetMenuState: flags of a command item; item count << 8 | flags for a pop-up.
    {"state of a checked item", Call::State, 11, MF_BYCOMMAND, MF_CHECKED, {}, 0},
    {"state of a grayed item", Call::State, 20, MF_BYCOMMAND, MFS_GRAYED, {}, 0},
    {"state of a pop-up", Call::State, 0, MF_BYPOSITION, 4 << 8 | MF_POPUP, {}, 0},
    {"state of a missing item", Call::State, 7, MF_BYPOSITION, 0xFFFFFFFF, {}, 0},
};

TEST(MenuState, CallTable)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Menu menu = Sample();
        DWORD returned = 0;
        switch (c.call) {
        case Call::Check:
            returned = CheckItem(menu, c.item, c.flags);
            break;
        case Call::Enable:
            returned = static_cast<DWORD>(EnableItem(menu, c.item, c.flags));
            break;
        case Call::State:
            returned = ItemState(menu, c.item, c.flags);
            break;
        }
        EXPECT_EQ(returned, c.returned);

        // Exactly the target changed, and to the expected state.
        Menu untouched = Sample();
        if (!c.target.empty()) {
            EXPECT_EQ(At(menu, c.target).state, c.stateAfter);
            MenuItem& expected = const_cast<MenuItem&>(At(untouched, c.target));
            expected.state = c.stateAfter;
        }
        std::vector<const Menu*> left{&menu}, right{&untouched};
        while (!left.empty()) {
            const Menu* a = left.back();
            const Menu* b = right.back();
            left.pop_back();
            right.pop_back();
            ASSERT_EQ(a->items.size(), b->items.size());
            for (std::size_t i = 0; i < a->items.size(); ++i) {
                EXPECT_EQ(a->items[i].state, b->items[i].state) << a->items[i].text;
                if (a->items[i].popup) {
                    left.push_back(a->items[i].popup.get());
                    right.push_back(b->items[i].popup.get());
                }
            }
        }
    }
}

TEST(MenuState, PopupStateCarriesItsOwnFlagsInTheLowByte)
{
    Menu menu = Sample();
    CheckItem(menu, 0, MF_BYPOSITION | MF_CHECKED);
    EnableItem(menu, 0, MF_BYPOSITION | MF_GRAYED);
    EXPECT_EQ(ItemState(menu, 0, MF_BYPOSITION), UINT{4 << 8 | MF_POPUP | MF_CHECKED | MF_GRAYED});
    // By command the same pop-up's submenu is searched: "Recent" holds two items.
    const MenuItem* file = FindItem(menu, 0, MF_BYPOSITION);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ItemState(*file->popup, 1, MF_BYPOSITION), UINT{2 << 8 | MF_POPUP});
}

}  // namespace
}  // namespace winlayer
