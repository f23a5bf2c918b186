#include "user32/menu_loop.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "user32/desktop.h"
#include "user32/installed_driver.h"
#include "user32/menu_constants.h"

namespace winlayer {
namespace {

using input::MenuSpot;
using input::PointerAction;

// One item of a menu as the loop needs it, read through the menu calls.
struct LoopItem {
    UINT id = 0;
    UINT flags = 0;  // MF_* of type and state; MF_POPUP for an entry with a pop-up
    HMENU popup = nullptr;
    bool Separator() const { return (flags & MF_SEPARATOR) != 0; }
    bool Enabled() const { return (flags & (MF_GRAYED | MF_DISABLED)) == 0 && !Separator(); }
};

std::vector<LoopItem> ItemsOf(HMENU menu)
{
    std::vector<LoopItem> items;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        LoopItem item;
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        item.popup = GetSubMenu(menu, i);
        item.flags = item.popup != nullptr ? (state & 0xFF) | MF_POPUP : state & 0xFFFF & ~UINT{MF_HILITE};
        item.id = item.popup != nullptr ? 0 : GetMenuItemID(menu, i);
        items.push_back(item);
    }
    return items;
}

// The next item from `from` in `step` direction, wrapping, passing over separators; -1 if none.
// From -1 a step forward gives the first item and a step back the last.
int Step(const std::vector<LoopItem>& items, int from, int step)
{
    const int count = static_cast<int>(items.size());
    int at = from < 0 ? (step > 0 ? -1 : count) : from;
    for (int tried = 0; tried < count; ++tried) {
        at = ((at + step) % count + count) % count;
        if (!items[static_cast<std::size_t>(at)].Separator()) {
            return at;
        }
    }
    return -1;
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYDOWN && message <= 0x0109; }

class MenuLoop {
public:
    MenuLoop(HWND window, HMENU bar) : window_(window), bar_(bar), entries_(ItemsOf(bar)) {}

    void Run(std::optional<int> pressedEntry)
    {
        SendMessageA(window_, WM_ENTERMENULOOP, FALSE, 0);
        SendMessageA(window_, WM_INITMENU, reinterpret_cast<WPARAM>(bar_), 0);
        entries_ = ItemsOf(bar_);  // WM_INITMENU is the program's moment to change the menu
        tracking_.active = true;
        if (pressedEntry) {
            buttonDown_ = true;
            SwitchBar(*pressedEntry, true, true);
        } else {
            SelectBar(Step(entries_, -1, 1), false);
        }
        Show();
        while (!ended_) {
            MSG message;
            const BOOL got = GetMessageA(&message, nullptr, 0, 0);
            if (!IsWindow(window_)) {
                return;  // destroyed meanwhile: nothing left to tell it
            }
            if (!got) {
                quitCode_ = static_cast<int>(message.wParam);
                break;
            }
            if (message.message == kMenuCancelMessage) {
                ended_ = true;
            } else if (message.message == kMenuPointerMessage) {
                Pointer(static_cast<PointerAction>(message.wParam), DecodeMenuSpot(message.lParam));
            } else if (IsKeyMessage(message.message)) {
                // The loop reads the keyboard itself; key releases and characters are used up.
                if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
                    Key(message.wParam);
                }
            } else {
                DispatchMessageA(&message);
                if (!IsWindow(window_)) {
                    return;  // destroyed by what the loop dispatched
                }
            }
            Show();
        }
        Finish();
    }

    // Leaves the driver showing the menu at rest, however the loop ends.
    ~MenuLoop()
    {
        auto lock = LockLayer();
        if (Window* record = FindWindowRecord(lock, window_)) {
            record->inMenuLoop = false;
            record->menuLoopCancelled = false;
            CurrentDriver(lock).MenuTrackingChanged(window_, MenuTracking{});
        }
    }

    MenuLoop(const MenuLoop&) = delete;
    MenuLoop& operator=(const MenuLoop&) = delete;

private:
    const LoopItem* Entry(int position) const
    {
        return position >= 0 && position < static_cast<int>(entries_.size())
                   ? &entries_[static_cast<std::size_t>(position)]
                   : nullptr;
    }
    const LoopItem* PopupItem(int position) const
    {
        return position >= 0 && position < static_cast<int>(items_.size()) ? &items_[static_cast<std::size_t>(position)]
                                                                            : nullptr;
    }
    HMENU OpenPopupHandle() const { return tracking_.popupOpen ? Entry(tracking_.barEntry)->popup : nullptr; }

    void Show()
    {
        if (tracking_ == shown_) {
            return;
        }
        shown_ = tracking_;
        auto lock = LockLayer();
        if (FindWindowRecord(lock, window_) != nullptr) {
            CurrentDriver(lock).MenuTrackingChanged(window_, shown_);
        }
    }

    static WPARAM SelectParam(const LoopItem& item, int position, bool mouse)
    {
        const UINT flags = item.flags | MF_HILITE | (mouse ? MF_MOUSESELECT : 0);
        const UINT low = item.popup != nullptr ? static_cast<UINT>(position) : item.id;
        return MAKEWPARAM(low, flags);
    }

    void SelectBar(int entry, bool mouse)
    {
        const LoopItem* item = Entry(entry);
        if (item == nullptr || entry == tracking_.barEntry) {
            return;
        }
        tracking_.barEntry = entry;
        Show();
        SendMessageA(window_, WM_MENUSELECT, SelectParam(*item, entry, mouse), reinterpret_cast<LPARAM>(bar_));
    }

    void SelectItem(int position, bool mouse)
    {
        const LoopItem* item = PopupItem(position);
        if (item == nullptr || position == tracking_.popupItem) {
            return;
        }
        tracking_.popupItem = position;
        Show();
        SendMessageA(window_, WM_MENUSELECT, SelectParam(*item, position, mouse),
                     reinterpret_cast<LPARAM>(OpenPopupHandle()));
    }

    // Opens the highlighted entry's pop-up, if it has one that may open.
    void OpenPopup(bool selectFirst)
    {
        const LoopItem* entry = Entry(tracking_.barEntry);
        if (tracking_.popupOpen || entry == nullptr || entry->popup == nullptr || !entry->Enabled()) {
            return;
        }
        SendMessageA(window_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(entry->popup),
                     MAKELPARAM(tracking_.barEntry, FALSE));
        items_ = ItemsOf(entry->popup);
        tracking_.popupOpen = true;
        tracking_.popupItem = -1;
        dropped_ = true;
        Show();
        if (selectFirst) {
            SelectItem(Step(items_, -1, 1), false);
        }
    }

    void ClosePopup()
    {
        if (!tracking_.popupOpen) {
            return;
        }
        const HMENU popup = OpenPopupHandle();
        tracking_.popupOpen = false;
        tracking_.popupItem = -1;
        items_.clear();
        Show();
        SendMessageA(window_, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    }

    // Moves the highlight to another bar entry; an open pop-up goes, and with `open` the new
    // entry's pop-up opens (its first item highlighted when the keyboard moved).
    void SwitchBar(int entry, bool mouse, bool open)
    {
        if (Entry(entry) == nullptr) {
            return;
        }
        if (entry != tracking_.barEntry) {
            ClosePopup();
            SelectBar(entry, mouse);
        }
        if (open) {
            OpenPopup(!mouse);
        }
    }

    void Choose(const LoopItem& item)
    {
        if (item.Enabled() && item.popup == nullptr) {
            chosen_ = item.id;
            ended_ = true;
        }
    }

    void Key(WPARAM key)
    {
        switch (key) {
        case VK_LEFT:
        case VK_RIGHT:
            SwitchBar(Step(entries_, tracking_.barEntry, key == VK_RIGHT ? 1 : -1), false, dropped_);
            break;
        case VK_DOWN:
        case VK_UP:
            if (tracking_.popupOpen) {
                SelectItem(Step(items_, tracking_.popupItem, key == VK_DOWN ? 1 : -1), false);
            } else if (const LoopItem* entry = Entry(tracking_.barEntry); entry != nullptr && entry->popup != nullptr) {
                OpenPopup(true);
            }
            // On an entry without a pop-up they do nothing: only Enter chooses it.
            break;
        case VK_RETURN:
            if (tracking_.popupOpen) {
                if (const LoopItem* item = PopupItem(tracking_.popupItem)) {
                    Choose(*item);
                }
            } else if (const LoopItem* entry = Entry(tracking_.barEntry); entry != nullptr && entry->popup != nullptr) {
                OpenPopup(true);
            } else if (entry != nullptr) {
                Choose(*entry);
            }
            break;
        case VK_ESCAPE:
            if (tracking_.popupOpen) {
                ClosePopup();
                dropped_ = false;
            } else {
                ended_ = true;
            }
            break;
        case VK_MENU:
        case VK_F10:
            ended_ = true;
            break;
        default:  // no mnemonics: other keys do nothing
            break;
        }
    }

    void Pointer(PointerAction action, MenuSpot spot)
    {
        using Where = MenuSpot::Where;
        // A driver may have found the point in a pop-up before it heard which one is open.
        if (spot.where == Where::Popup && (!tracking_.popupOpen || spot.popupOf != tracking_.barEntry)) {
            spot.where = Where::Outside;
        }
        switch (action) {
        case PointerAction::Motion:
            if (spot.where == Where::Bar && spot.position != tracking_.barEntry) {
                SwitchBar(spot.position, true, dropped_ || buttonDown_);
            } else if (spot.where == Where::Popup && spot.position >= 0) {
                SelectItem(spot.position, true);
            } else if (spot.where != Where::Bar && tracking_.popupItem >= 0) {
                // Off the pop-up's items: none is highlighted, its bar entry is again.
                tracking_.popupItem = -1;
                Show();
                const LoopItem* entry = Entry(tracking_.barEntry);
                SendMessageA(window_, WM_MENUSELECT, SelectParam(*entry, tracking_.barEntry, true),
                             reinterpret_cast<LPARAM>(bar_));
            }
            break;
        case PointerAction::Press:
            buttonDown_ = true;
            if (spot.where == Where::Bar) {
                if (spot.position == tracking_.barEntry && tracking_.popupOpen) {
                    ended_ = true;  // a press on the open entry closes the menu
                } else {
                    SwitchBar(spot.position, true, true);
                }
            } else if (spot.where == Where::Popup) {
                SelectItem(spot.position, true);
            } else {
                ended_ = true;
            }
            break;
        case PointerAction::Release:
            buttonDown_ = false;
            if (spot.where == Where::Popup) {
                SelectItem(spot.position, true);
                if (const LoopItem* item = PopupItem(spot.position)) {
                    Choose(*item);
                }
            } else if (spot.where == Where::Bar && spot.position == tracking_.barEntry) {
                if (const LoopItem* entry = Entry(spot.position); entry != nullptr && entry->popup == nullptr) {
                    Choose(*entry);
                }
            }
            break;
        }
    }

    void Finish()
    {
        ClosePopup();
        tracking_ = MenuTracking{};
        Show();
        SendMessageA(window_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageA(window_, WM_EXITMENULOOP, FALSE, 0);
        if (chosen_) {
            PostMessageA(window_, WM_COMMAND, MAKEWPARAM(*chosen_, 0), 0);
        }
        if (quitCode_) {
            PostQuitMessage(*quitCode_);  // the loop took WM_QUIT; the program's loop is to see it
        }
    }

    HWND window_;
    HMENU bar_;
    std::vector<LoopItem> entries_;
    std::vector<LoopItem> items_;  // of the open pop-up
    MenuTracking tracking_;
    MenuTracking shown_;
    bool buttonDown_ = false;
    // Pop-ups drop down: once one has opened, moving along the bar opens each entry's own,
    // across entries that have none, until Escape closes it.
    bool dropped_ = false;
    bool ended_ = false;
    std::optional<UINT> chosen_;
    std::optional<int> quitCode_;
};

void RunMenuLoop(HWND window, std::optional<int> pressedEntry)
{
    HMENU bar = nullptr;
    {
        auto lock = LockLayer();
        Window* record = FindWindowRecord(lock, window);
        if (record == nullptr || record->menu == nullptr || record->inMenuLoop ||
            record->owner.get() != &CurrentQueue(lock)) {
            return;
        }
        record->inMenuLoop = true;
        bar = record->menu;
    }
    MenuLoop loop(window, bar);
    if (GetMenuItemCount(bar) <= 0) {
        return;
    }
    loop.Run(pressedEntry);
}

}  // namespace

// The spot in the 32 bits an LPARAM has in every build (the web's is 32 bits wide): where in
// the low 2 bits, then the position and the pop-up's bar entry, 15 bits each, -1 as all ones.
LPARAM EncodeMenuSpot(MenuSpot spot)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(spot.where) |
                               (static_cast<std::uint32_t>(spot.position) & kSpotField) << 2 |
                               (static_cast<std::uint32_t>(spot.popupOf) & kSpotField) << 17;
    return static_cast<LPARAM>(bits);
}

MenuSpot DecodeMenuSpot(LPARAM value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    const auto field = [](std::uint32_t raw) {
        return raw == kSpotField ? -1 : static_cast<int>(raw);
    };
    return MenuSpot{static_cast<MenuSpot::Where>(bits & 3), field(bits >> 2 & kSpotField), field(bits >> 17 & kSpotField)};
}

bool CancelMenuLoop(HWND window)
{
    auto lock = LockLayer();
    Window* record = FindWindowRecord(lock, window);
    if (record == nullptr || !record->inMenuLoop) {
        return false;
    }
    record->menuLoopCancelled = true;
    return true;
}

bool MenuLoopCancelled(HWND window)
{
    auto lock = LockLayer();
    const Window* record = FindWindowRecord(lock, window);
    return record != nullptr && record->inMenuLoop && record->menuLoopCancelled;
}

void RunKeyboardMenuLoop(HWND window) { RunMenuLoop(window, std::nullopt); }

void RunMouseMenuLoop(HWND window, int entry) { RunMenuLoop(window, entry); }

}  // namespace winlayer
