/*
 * Keeps the table that maps menu handles to menus and answers the Win32 menu calls from it.
 * Loading parses the resource, gives the top-level menu and each nested pop-up a handle, and
 * stores the tree under the top-level handle; the table entries merely point into that tree. The
 * exported functions take the layer lock first, and those given a menu handle look it up and work
 * on the Menu found. Changes to check marks or enabling are then passed to the driver for the
 * windows that show the tree.
 */
#include "user32/menus.h"

#include <cstdio>

#include "kernel32/module_resources.h"
#include "user32/desktop.h"
#include "user32/installed_driver.h"
#include "user32/menu_template.h"

namespace winlayer {
namespace {

// Each entry stores the plain address of its menu, so the menus must stay where they are while
// registered. Each also records the top-level handle, by which MenuChanged finds the window and
// DestroyMenuTree finds the whole family.
void RegisterHandles(const LayerLock& lock, Menu& menu, HMENU handle, HMENU top)
{
    TheDesktop(lock).menus[handle] = MenuHandle{&menu, top};
    for (MenuItem& item : menu.items) {
        if (item.popup) {
            RegisterHandles(lock, *item.popup, reinterpret_cast<HMENU>(NewHandleValue(lock)), top);
        }
    }
}

HMENU HandleOf(const LayerLock& lock, const Menu* menu)
{
    // Items hold their pop-up but not its handle, so the table is searched by address.
    for (const auto& [handle, entry] : TheDesktop(lock).menus) {
        if (entry.menu == menu) {
            return handle;
        }
    }
    return nullptr;
}

// Tells the driver that the bar of the window showing `menu` may look different now.
void MenuChanged(const LayerLock& lock, HMENU menu)
{
    Desktop& desktop = TheDesktop(lock);
    // at() throws for an unknown handle, so callers look the menu up first under the same lock.
    // Going through the top-level handle lets a change deep inside a pop-up reach the window whose
    // bar leads to it.
    const HMENU top = desktop.menus.at(menu).top;
    for (const auto& [handle, window] : desktop.windows) {
        if (window->menu == top) {
            CurrentDriver(lock).MenuBarChanged(handle, *desktop.menus.at(top).menu);
        }
    }
}

}  // namespace

HMENU LoadMenuOfProgram(const LayerLock& lock, WORD id)
{
    Parsed<Menu> loaded = LoadMenuResource(ModuleResources(), id);
    if (!loaded) {
        std::fprintf(stderr, "winlayer: menu resource %u not loaded: %s\n", id, loaded.error.c_str());
        return nullptr;
    }
    // The menu goes to the heap before its address is registered. Handing the unique_ptr to
    // ownedMenus below then moves ownership but not the menu, and the entries stay valid.
    auto menu = std::make_unique<Menu>(std::move(*loaded.value));
    const auto handle = reinterpret_cast<HMENU>(NewHandleValue(lock));
    RegisterHandles(lock, *menu, handle, handle);
    TheDesktop(lock).ownedMenus.emplace(handle, std::move(menu));
    return handle;
}

void DestroyMenuTree(const LayerLock& lock, HMENU menu)
{
    Desktop& desktop = TheDesktop(lock);
    // The entries go before the tree they point into is freed. Given a pop-up's handle, neither
    // step finds anything, as both go by the top-level handle.
    std::erase_if(desktop.menus, [menu](const auto& entry) { return entry.second.top == menu; });
    desktop.ownedMenus.erase(menu);
}

// The pointer leads into the owned tree and must not be used once DestroyMenuTree has run for it.
Menu* FindMenu(const LayerLock& lock, HMENU menu)
{
    auto& menus = TheDesktop(lock).menus;
    auto found = menus.find(menu);
    return found == menus.end() ? nullptr : found->second.menu;
}

}  // namespace winlayer

using namespace winlayer;

HMENU WINAPI GetMenu(HWND window)
{
    auto lock = LockLayer();
    const Window* record = FindWindowRecord(lock, window);
    return record == nullptr ? nullptr : record->menu;
}

DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    auto lock = LockLayer();
    Menu* found = FindMenu(lock, menu);
    if (found == nullptr) {
        return static_cast<DWORD>(-1);
    }
    const DWORD previous = CheckItem(*found, item, check);
    MenuChanged(lock, menu);
    return previous;
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    auto lock = LockLayer();
    Menu* found = FindMenu(lock, menu);
    if (found == nullptr) {
        return -1;
    }
    const BOOL previous = EnableItem(*found, item, enable);
    MenuChanged(lock, menu);
    return previous;
}

UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags)
{
    auto lock = LockLayer();
    const Menu* found = FindMenu(lock, menu);
    return found == nullptr ? static_cast<UINT>(-1) : ItemState(*found, item, flags);
}

int WINAPI GetMenuItemCount(HMENU menu)
{
    auto lock = LockLayer();
    const Menu* found = FindMenu(lock, menu);
    return found == nullptr ? -1 : static_cast<int>(found->items.size());
}

UINT WINAPI GetMenuItemID(HMENU menu, int position)
{
    auto lock = LockLayer();
    const Menu* found = FindMenu(lock, menu);
    const MenuItem* item = found == nullptr ? nullptr : FindItem(*found, static_cast<UINT>(position), MF_BYPOSITION);
    // A pop-up gives -1 just as a missing item does.
    return item == nullptr || item->popup ? static_cast<UINT>(-1) : item->id;
}

HMENU WINAPI GetSubMenu(HMENU menu, int position)
{
    auto lock = LockLayer();
    const Menu* found = FindMenu(lock, menu);
    const MenuItem* item = found == nullptr ? nullptr : FindItem(*found, static_cast<UINT>(position), MF_BYPOSITION);
    return item == nullptr || !item->popup ? nullptr : HandleOf(lock, item->popup.get());
}

int WINAPI GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
    auto lock = LockLayer();
    const Menu* found = FindMenu(lock, menu);
    const MenuItem* entry = found == nullptr ? nullptr : FindItem(*found, item, flags);
    if (entry == nullptr) {
        return 0;
    }
    const int length = static_cast<int>(entry->text.size());
    // Without a usable buffer the call only measures, giving the full length without the
    // terminator.
    if (buffer == nullptr || size <= 0) {
        return length;
    }
    // One place is kept for the terminator, which string::copy does not write. "Open" with size 3
    // is stored as "Op" and gives 2.
    const int copied = std::min(length, size - 1);
    entry->text.copy(buffer, static_cast<std::size_t>(copied));
    buffer[copied] = '\0';
    return copied;
}
