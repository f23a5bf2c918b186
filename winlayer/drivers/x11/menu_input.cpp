// The menu as the core's menu loop tracks it, and what the user does to it. The driver says
// where the pointer is (a bar entry, an item of the open pop-up, elsewhere) and which keys
// went down; the core decides what that means and says what to show (MenuTrackingChanged):
// the highlighted bar entry and pop-up item, and whether the pop-up is mapped.
#include <cmath>

#include "drivers/keysym_mapping.h"
#include "drivers/x11/event_loop.h"

namespace winlayer {

using input::MenuSpot;
using input::PointerAction;

SIZE EventLoop::ScreenSize(SIZE logical) const
{
    return SIZE{ToDevicePixels(static_cast<int>(logical.cx), x_.scale), ToDevicePixels(static_cast<int>(logical.cy), x_.scale)};
}

MenuSpot EventLoop::SpotAt(HWND handle, const XWindow& window, Window eventWindow, int x, int y)
{
    // (x, y) in the screen's pixels; the menu is laid out in logical ones.
    const int logicalX = static_cast<int>(std::floor(x / x_.scale));
    const int logicalY = static_cast<int>(std::floor(y / x_.scale));
    if (popup_.xid != 0 && popup_.owner == handle && eventWindow == popup_.xid) {
        // The pop-up holds the pointer grab: a point outside it, not over our own windows,
        // comes in its coordinates too.
        if (x < 0 || y < 0 || x >= popup_.size.cx || y >= popup_.size.cy ||
            popup_.entry >= static_cast<int>(window.look.bar.size())) {
            return MenuSpot{};
        }
        const std::vector<MenuEntry>& items = window.look.bar[static_cast<std::size_t>(popup_.entry)].popup;
        return MenuSpot{MenuSpot::Where::Popup, EntryAt(items, logicalX, logicalY), popup_.entry};
    }
    if (eventWindow == window.xid && y >= 0 && y < window.ScreenStrip()) {
        const int entry = EntryAt(window.look.bar, logicalX, logicalY);
        if (entry >= 0) {
            return MenuSpot{MenuSpot::Where::Bar, entry};
        }
    }
    return MenuSpot{};
}

void EventLoop::HandlePointer(const XEvent& event, std::vector<UserReport>& reports)
{
    PointerAction action = PointerAction::Motion;
    Window eventWindow = event.xany.window;
    int x = 0;
    int y = 0;
    if (event.type == MotionNotify) {
        x = event.xmotion.x;
        y = event.xmotion.y;
    } else {
        if (event.xbutton.button != Button1) {
            return;
        }
        action = event.type == ButtonPress ? PointerAction::Press : PointerAction::Release;
        x = event.xbutton.x;
        y = event.xbutton.y;
    }
    const HWND handle = popup_.xid != 0 && eventWindow == popup_.xid ? popup_.owner : HandleOf(eventWindow);
    const XWindow* window = Find(handle);
    if (window == nullptr) {
        return;
    }
    const MenuSpot spot = SpotAt(handle, *window, eventWindow, x, y);
    // Presses and releases all go to the core, which knows whether its menu loop runs (what
    // the driver was told may be behind: the release of the press that starts the loop comes
    // before the loop's first news). Moves only while the menu is tracked, and only when they
    // reach another entry or item.
    if (action == PointerAction::Motion) {
        if (!window->look.tracking.active) {
            return;
        }
        if (spot.where == lastMotion_.where && spot.position == lastMotion_.position) {
            return;
        }
        lastMotion_ = spot;
    }
    UserReport report{UserReport::Kind::MenuPointer, handle};
    report.action = action;
    report.spot = spot;
    reports.push_back(report);
}

void EventLoop::HandleKey(HWND handle, const XKeyEvent& key, bool press, std::vector<UserReport>& reports)
{
    XKeyEvent copy = key;
    const UINT virtualKey = VirtualKeyOfKeysym(XLookupKeysym(&copy, 0));
    if (press) {
        // Alt counts when it is released with no other key pressed meanwhile, as on Win32.
        altAlone_ = virtualKey == VK_MENU;
        if (virtualKey != 0 && virtualKey != VK_MENU) {
            reports.push_back(
                UserReport{UserReport::Kind::Key, handle, static_cast<int>(virtualKey), 0, (key.state & Mod1Mask) != 0});
        }
        return;
    }
    if (virtualKey != VK_MENU || !altAlone_) {
        return;
    }
    // The server's auto-repeat sends a release and a press at the same moment: Alt held, not let go.
    Display* d = x_.display.get();
    if (XEventsQueued(d, QueuedAfterReading) > 0) {
        XEvent next;
        XPeekEvent(d, &next);
        if (next.type == KeyPress && next.xkey.keycode == key.keycode && next.xkey.time == key.time) {
            return;
        }
    }
    altAlone_ = false;
    reports.push_back(UserReport{UserReport::Kind::Key, handle, VK_MENU, 0, true});
}

void EventLoop::ApplyMenuTracking(HWND handle, XWindow& window)
{
    const MenuTracking& tracking = window.look.tracking;
    const bool entryHasPopup = tracking.barEntry >= 0 &&
                               tracking.barEntry < static_cast<int>(window.look.bar.size()) &&
                               window.look.bar[static_cast<std::size_t>(tracking.barEntry)].opensPopup;
    const bool wanted = tracking.active && tracking.popupOpen && entryHasPopup;
    if (popup_.xid != 0 && (popup_.owner != handle ? wanted : !wanted || popup_.entry != tracking.barEntry)) {
        ClosePopup();
    }
    if (wanted && popup_.xid == 0) {
        OpenPopup(handle, window, tracking.barEntry);
    } else {
        DrawPopup();
    }
    lastMotion_ = MenuSpot{MenuSpot::Where::Outside, -2};
    DrawBar(window);
    HoldKeyboard(handle, window, tracking.active);
}

void EventLoop::HoldKeyboard(HWND handle, const XWindow& window, bool hold)
{
    Display* d = x_.display.get();
    if (hold && keyboardHolder_ == nullptr && window.viewable && !x_.WindowManagerRunning()) {
        // As Win32's menu loop captures the input: while the menu is tracked every key comes to
        // its window, although without a window manager the focus follows the pointer, which
        // may be over the pop-up. A window manager keeps the focus on the window itself, and
        // its own keys (Alt+Tab, say) must still reach it: it is not held then. A keyboard
        // someone else holds is tried again at the menu's next change.
        if (XGrabKeyboard(d, window.xid, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
            keyboardHolder_ = handle;
        }
    } else if (!hold && keyboardHolder_ == handle) {
        XUngrabKeyboard(d, CurrentTime);
        keyboardHolder_ = nullptr;
    }
}

void EventLoop::OpenPopup(HWND owner, const XWindow& window, int entry)
{
    Display* d = x_.display.get();
    const MenuEntry& opened = window.look.bar[static_cast<std::size_t>(entry)];
    const SIZE size = ScreenSize(opened.popupSize);
    // Under the bar entry's lower left corner: from where the driver knows its window is, when it
    // does, rather than asking the server (a round trip, long on a slow link).
    const int left = ToDevicePixels(static_cast<int>(opened.rect.left), x_.scale);
    const int bottom = ToDevicePixels(static_cast<int>(opened.rect.bottom), x_.scale);
    int x = window.expected.x + left;
    int y = window.expected.y + bottom;
    Window child = 0;
    if (!window.expectedPlaceKnown) {
        XTranslateCoordinates(d, window.xid, x_.root, left, bottom, &x, &y, &child);
    }
    popup_ = Popup{owner, 0, entry, size, NewPicture(size)};
    DrawPopup();
    // Drawn before it is mapped: its picture is its background, which the server shows from the
    // first moment (and again wherever it is exposed, without waiting for the driver).
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixmap = popup_.picture;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    popup_.xid = XCreateWindow(d, x_.root, x, y, static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy), 0,
                               DefaultDepth(d, x_.screen), InputOutput, x_.visual,
                               CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWEventMask, &attributes);
    XMapRaised(d, popup_.xid);
    // Events over the program's own windows come to them as usual; the rest to the pop-up.
    XGrabPointer(d, popup_.xid, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
}

Pixmap EventLoop::NewPicture(SIZE size) const
{
    Display* d = x_.display.get();
    return XCreatePixmap(d, x_.root, static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy),
                         static_cast<unsigned>(DefaultDepth(d, x_.screen)));
}

void EventLoop::ClosePopup()
{
    if (popup_.xid == 0) {
        return;
    }
    Display* d = x_.display.get();
    XUngrabPointer(d, CurrentTime);
    XDestroyWindow(d, popup_.xid);
    XFreePixmap(d, popup_.picture);
    const HWND owner = popup_.owner;
    popup_ = Popup{};
    if (XWindow* window = Find(owner)) {
        DrawBar(*window);
    }
}

void EventLoop::RefreshPopup(HWND owner, const XWindow& window)
{
    // The menu changed under the open pop-up (a check mark set, an item grayed): shown anew
    // in place, or closed when its bar entry is no longer a pop-up.
    if (popup_.xid == 0 || popup_.owner != owner) {
        return;
    }
    if (popup_.entry >= static_cast<int>(window.look.bar.size()) ||
        !window.look.bar[static_cast<std::size_t>(popup_.entry)].opensPopup) {
        ClosePopup();
        return;
    }
    const SIZE size = ScreenSize(window.look.bar[static_cast<std::size_t>(popup_.entry)].popupSize);
    if (size.cx != popup_.size.cx || size.cy != popup_.size.cy) {
        Display* d = x_.display.get();
        XFreePixmap(d, popup_.picture);
        popup_.size = size;
        popup_.picture = NewPicture(size);
        XResizeWindow(d, popup_.xid, static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy));
    }
    DrawPopup();
}

void EventLoop::DrawBar(const XWindow& window)
{
    if (!window.look.hasMenu || !window.mapped || window.xid == 0) {
        return;
    }
    const int highlighted = window.look.tracking.active ? window.look.tracking.barEntry : -1;
    x_.painter->DrawBar(window.xid, window.expected.width, window.look.bar, highlighted, window.look.tracking.popupOpen);
}

void EventLoop::DrawPopup()
{
    XWindow* owner = Find(popup_.owner);
    if (popup_.picture == 0 || owner == nullptr || popup_.entry >= static_cast<int>(owner->look.bar.size())) {
        return;
    }
    x_.painter->DrawPopup(popup_.picture, popup_.size, owner->look.bar[static_cast<std::size_t>(popup_.entry)].popup,
                          owner->look.tracking.popupItem);
    if (popup_.xid != 0) {
        // Set again, as a server may have kept a copy of the picture it had; then shown whole.
        Display* d = x_.display.get();
        XSetWindowBackgroundPixmap(d, popup_.xid, popup_.picture);
        XClearWindow(d, popup_.xid);
    }
}

}  // namespace winlayer
