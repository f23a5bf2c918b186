// The driver thread turns X events into reports to the core: the window manager's close,
// moving, resizing, maximising, iconifying and restoring, and exposure. The pointer and keys go
// to menu_input.cpp.
#include <X11/Xutil.h>

#include "drivers/x11/driver_state.h"

namespace winlayer {

HWND X11Driver::State::HandleOf(Window xid) const
{
    for (const auto& [handle, window] : windows) {
        if (window.xid == xid) {
            return handle;
        }
    }
    return nullptr;
}

XWindow* X11Driver::State::Find(HWND handle)
{
    auto found = windows.find(handle);
    return found == windows.end() ? nullptr : &found->second;
}

void X11Driver::State::Handle(const XEvent& event, std::vector<UserReport>& reports)
{
    using Kind = UserReport::Kind;
    if (event.type == sharedMemory.CompletionEventType() ||
        (event.type == ClientMessage && event.xclient.message_type == atoms.frameTaken)) {
        for (auto& [handle, window] : windows) {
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
    if (popup.xid != 0 && event.xany.window == popup.xid) {
        if (event.type == Expose && event.xexpose.count == 0) {
            DrawPopup();
        }
        return;
    }
    const HWND handle = HandleOf(event.xany.window);
    XWindow* window = Find(handle);
    if (window == nullptr) {
        return;
    }
    switch (event.type) {
    case ClientMessage:
        if (event.xclient.message_type == atoms.wmProtocols && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == atoms.wmDeleteWindow) {
            reports.push_back(UserReport{Kind::Close, handle});
        }
        break;
    case ConfigureNotify: {
        const XConfigureEvent& configure = event.xconfigure;
        // Events from before our own last placement show what the core has replaced since; an
        // iconified window's place is the icon's.
        if (configure.serial < window->lastPlacementSerial || !window->look.placed || window->iconic ||
            !window->viewable) {
            break;
        }
        Geometry now{configure.x, configure.y, configure.width, configure.height};
        // A window manager's synthetic event gives root coordinates; a real one gives the
        // place within the parent, which is the manager's frame once it has reparented us.
        if (!configure.send_event) {
            ::Window child = 0;
            if (XTranslateCoordinates(display.get(), window->xid, root, 0, 0, &now.x, &now.y, &child) == 0) {
                break;
            }
        }
        SeeGeometry(handle, *window, now, reports);
        break;
    }
    case PropertyNotify:
        if (event.xproperty.atom == atoms.netFrameExtents) {
            TakeFrameExtents(*window);
        } else if (event.xproperty.atom == atoms.netWmState) {
            TakeWindowState(handle, *window, reports);
        }
        break;
    case MapNotify:
        window->viewable = true;
        if (window->iconic) {
            window->iconic = false;
            reports.push_back(UserReport{Kind::Restore, handle});
        }
        // Framed and placed by the window manager, if one runs: where it is now.
        if (window->look.placed) {
            SeeWhereItIs(handle, *window, reports);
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
    case Expose:
        if (event.xexpose.count == 0) {
            DrawBar(handle, *window);
            window->repaintWanted = true;
        }
        break;
    default: break;
    }
}

}  // namespace winlayer
