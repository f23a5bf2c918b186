// The menu bar and its pop-up as the user works them with the mouse and Escape. The driver
// draws both; a click on an item that can be chosen becomes the core's menu command.
#include "drivers/x11/driver_state.h"

namespace winlayer {

void X11Driver::State::HandleButton(const XButtonEvent& button, bool press, std::vector<UserReport>& reports)
{
    if (button.button != Button1) {
        return;
    }
    if (popup.xid != 0) {
        // The pop-up holds the pointer grab, so every click comes here, in its coordinates.
        XWindow* owner = Find(popup.owner);
        if (owner == nullptr || popup.entry >= static_cast<int>(owner->look.bar.size())) {
            ClosePopup();
            return;
        }
        const bool inside = button.window == popup.xid && button.x >= 0 && button.y >= 0 &&
                            button.x < popup.size.cx && button.y < popup.size.cy;
        if (!press) {
            // Releasing on an item chooses it; on a grayed or disabled item or the separator
            // nothing happens and the pop-up stays open, as on Win32.
            if (!inside) {
                return;
            }
            const std::vector<MenuEntry>& items = owner->look.bar[static_cast<std::size_t>(popup.entry)].popup;
            const int chosen = EntryAt(items, button.x, button.y);
            if (chosen >= 0 && items[chosen].Selectable() && !items[chosen].opensPopup) {
                const HWND handle = popup.owner;
                const UINT id = items[chosen].id;
                ClosePopup();
                reports.push_back(UserReport{UserReport::Kind::MenuItem, handle, static_cast<int>(id)});
            }
            return;
        }
        if (inside) {
            return;
        }
        // A press outside closes the pop-up. On another pop-up entry of the bar it opens that
        // one instead; on a bar entry that is a command it chooses it, as Win32's menu loop
        // does; elsewhere it chooses nothing.
        const int previous = popup.entry;
        const HWND handle = popup.owner;
        ClosePopup();
        int x = 0;
        int y = 0;
        Window child = 0;
        if (XTranslateCoordinates(display.get(), root, owner->xid, button.x_root, button.y_root, &x, &y, &child)) {
            PressOnBar(handle, *owner, x, y, previous, reports);
        }
        return;
    }
    if (!press) {
        return;
    }
    const HWND handle = HandleOf(button.window);
    if (const XWindow* window = Find(handle)) {
        PressOnBar(handle, *window, button.x, button.y, -1, reports);
    }
}

void X11Driver::State::PressOnBar(HWND handle, const XWindow& window, int x, int y, int closedEntry,
                                  std::vector<UserReport>& reports)
{
    if (y < 0 || y >= window.Strip()) {
        return;
    }
    const int entry = EntryAt(window.look.bar, x, y);
    if (entry < 0 || entry == closedEntry || !window.look.bar[entry].Selectable()) {
        return;
    }
    const MenuEntry& pressed = window.look.bar[entry];
    if (pressed.opensPopup) {
        OpenPopup(handle, window, entry);
    } else {
        reports.push_back(UserReport{UserReport::Kind::MenuItem, handle, static_cast<int>(pressed.id)});
    }
}

void X11Driver::State::HandleKeyInPopup(UINT virtualKey)
{
    // The open menu takes the keyboard: Escape closes it and does nothing else; the menu has
    // no keyboard navigation, so other keys do nothing.
    if (virtualKey == VK_ESCAPE) {
        ClosePopup();
    }
}

void X11Driver::State::OpenPopup(HWND owner, const XWindow& window, int entry)
{
    Display* d = display.get();
    const MenuEntry& opened = window.look.bar[static_cast<std::size_t>(entry)];
    const SIZE size = opened.popupSize;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(d, window.xid, root, opened.rect.left, kMenuBarHeight, &x, &y, &child);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixel = 0xC0C0C0;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
    const Window xid = XCreateWindow(d, root, x, y, static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy), 0,
                                     DefaultDepth(d, screen), InputOutput, visual,
                                     CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(d, xid);
    XGrabPointer(d, xid, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None, None,
                 CurrentTime);
    popup = Popup{owner, xid, entry, size};
    DrawBar(owner, window);
}

void X11Driver::State::ClosePopup()
{
    if (popup.xid == 0) {
        return;
    }
    Display* d = display.get();
    XUngrabPointer(d, CurrentTime);
    XDestroyWindow(d, popup.xid);
    const HWND owner = popup.owner;
    popup = Popup{};
    if (XWindow* window = Find(owner)) {
        DrawBar(owner, *window);
    }
}

void X11Driver::State::RefreshPopup(HWND owner, const XWindow& window)
{
    // The menu changed under the open pop-up (a check mark set, an item grayed): shown anew
    // in place, or closed when its bar entry is no longer a pop-up.
    if (popup.xid == 0 || popup.owner != owner) {
        return;
    }
    if (popup.entry >= static_cast<int>(window.look.bar.size()) ||
        !window.look.bar[static_cast<std::size_t>(popup.entry)].opensPopup) {
        ClosePopup();
        return;
    }
    const SIZE size = window.look.bar[static_cast<std::size_t>(popup.entry)].popupSize;
    if (size.cx != popup.size.cx || size.cy != popup.size.cy) {
        popup.size = size;
        XResizeWindow(display.get(), popup.xid, static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy));
    }
    DrawPopup();
}

void X11Driver::State::DrawBar(HWND handle, const XWindow& window)
{
    if (!window.look.hasMenu || !window.mapped || window.xid == 0) {
        return;
    }
    const bool open = popup.xid != 0 && popup.owner == handle;
    painter->DrawBar(window.xid, window.expected.width, window.look.bar, open ? popup.entry : -1);
}

void X11Driver::State::DrawPopup()
{
    XWindow* owner = Find(popup.owner);
    if (popup.xid == 0 || owner == nullptr || popup.entry >= static_cast<int>(owner->look.bar.size())) {
        return;
    }
    painter->DrawPopup(popup.xid, popup.size, owner->look.bar[static_cast<std::size_t>(popup.entry)].popup);
}

}  // namespace winlayer
