// The driver thread turns X events into reports to the core: the window manager's close,
// moving, resizing, maximising, iconifying and restoring, the window's activation, and exposure.
// The pointer and keys go to menu_input.cpp.
#include <X11/Xutil.h>

#include <optional>

#include "drivers/x11/event_loop.h"

namespace winlayer {
namespace {

// What a focus event says of the window's activation: the keyboard's focus came to it, or went
// to another window (another program's) or to none. Nothing for the server's own shuffles: a
// grab taking the keyboard or giving it back (the menu's own), the focus moving within the
// window, or a focus that follows the pointer (a server without a window manager), which
// activates no window.
std::optional<UserReport::Kind> ActivationChange(const XFocusChangeEvent& focus)
{
    if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab || focus.detail == NotifyInferior ||
        focus.detail == NotifyPointer || focus.detail == NotifyPointerRoot) {
        return std::nullopt;
    }
    return focus.type == FocusIn ? UserReport::Kind::Activated : UserReport::Kind::Deactivated;
}

}  // namespace

HWND EventLoop::HandleOf(Window xid) const
{
    for (const auto& [handle, window] : windows_) {
        if (window.xid == xid) {
            return handle;
        }
    }
    return nullptr;
}

XWindow* EventLoop::Find(HWND handle)
{
    auto found = windows_.find(handle);
    return found == windows_.end() ? nullptr : &found->second;
}

void EventLoop::Handle(const XEvent& event, std::vector<UserReport>& reports)
{
    using Kind = UserReport::Kind;
    if (event.type == x_.sharedMemory.CompletionEventType() ||
        (event.type == ClientMessage && event.xclient.message_type == x_.atoms.frameTaken)) {
        for (auto& [handle, window] : windows_) {
            if (window.presenter && window.presenter->TakeCompletion(event)) {
                break;
            }
        }
        return;
    }
    if (event.type == ButtonPress || event.type == ButtonRelease || event.type == MotionNotify) {
        HandlePointer(event, reports);
        return;
    }
    const HWND handle = HandleOf(event.xany.window);
    XWindow* window = Find(handle);
    if (window == nullptr) {
        return;
    }
    switch (event.type) {
    case ClientMessage:
        if (event.xclient.message_type == x_.atoms.wmProtocols && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == x_.atoms.wmDeleteWindow) {
            reports.push_back(UserReport{Kind::Close, handle});
        }
        break;
    case ConfigureNotify: {
        const XConfigureEvent& configure = event.xconfigure;
        // Events from before our own last placement show what the core has replaced since; an
        // iconified window's place is the icon's.
        if (configure.serial < window->lastConfigureSerial || !window->look.placed || window->iconic ||
            !window->viewable) {
            break;
        }
        Geometry now{configure.x, configure.y, configure.width, configure.height};
        // A window manager's synthetic event gives root coordinates; a real one gives the
        // place within the parent, which is the manager's frame once it has reparented us.
        if (!configure.send_event) {
            ::Window child = 0;
            if (XTranslateCoordinates(x_.display.get(), window->xid, x_.root, 0, 0, &now.x, &now.y, &child) == 0) {
                break;
            }
        }
        window->See(handle, now, reports);
        break;
    }
    case PropertyNotify:
        if (event.xproperty.atom == x_.atoms.netFrameExtents) {
            window->TakeFrameExtents(x_);
        } else if (event.xproperty.atom == x_.atoms.netWmState) {
            window->TakeWindowState(x_, handle, reports);
        }
        break;
    case MapNotify:
        window->viewable = true;
        if (window->iconic) {
            // Restored by the window manager, which puts the window back where it had it and
            // says so in the ConfigureNotify that follows: where the window is as it is mapped
            // again (where an iconifying animation left it, say) is no news.
            window->iconic = false;
            reports.push_back(UserReport{Kind::Restore, handle});
        } else if (window->look.placed) {
            // Framed and placed by the window manager, if one runs: where it is now.
            window->SeeWhereItIs(x_, handle, reports);
        }
        break;
    case UnmapNotify:
        // The window manager's iconifying; our own withdrawing is counted out. A synthetic
        // UnmapNotify (ICCCM's withdraw) repeats a real one.
        if (event.xunmap.send_event) {
            break;
        }
        window->viewable = false;
        if (window->ownUnmaps > 0) {
            --window->ownUnmaps;
        } else if (!window->iconic) {
            window->iconic = true;
            reports.push_back(UserReport{Kind::Minimize, handle});
        }
        break;
    case KeyPress:
    case KeyRelease:
        HandleKey(handle, event.xkey, event.type == KeyPress, reports);
        break;
    case FocusIn:
    case FocusOut:
        if (const std::optional<UserReport::Kind> change = ActivationChange(event.xfocus)) {
            reports.push_back(UserReport{*change, handle});
        }
        break;
    case Expose:
        if (event.xexpose.count == 0) {
            DrawBar(*window);
            window->repaintWanted = true;
        }
        break;
    default: break;
    }
}

}  // namespace winlayer
