// The driver thread turns X events into reports to the core: the window manager's close,
// resizing, iconifying and restoring, and exposure. The pointer and keys go to menu_input.cpp.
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
        // Events from before our own last resize show a size the core has replaced since.
        if (configure.serial < window->lastResizeSerial || !window->look.placed) {
            break;
        }
        if (configure.width != window->geometry.width || configure.height != window->geometry.height) {
            window->geometry.width = configure.width;
            window->geometry.height = configure.height;
            // The X window is client area and menu strip; the core measures the whole frame.
            reports.push_back(UserReport{Kind::FrameDragged, handle, configure.width + 2 * kFrameSize,
                                         configure.height + 2 * kFrameSize + kCaptionHeight});
        }
        break;
    }
    case MapNotify:
        if (window->iconic) {
            window->iconic = false;
            reports.push_back(UserReport{Kind::Restore, handle});
        }
        break;
    case UnmapNotify:
        // The window manager's iconifying; our own withdrawing is counted out. A synthetic
        // UnmapNotify (ICCCM's withdraw) repeats a real one.
        if (event.xunmap.send_event) {
            break;
        }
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
