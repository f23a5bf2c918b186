// The driver thread carries out what the core asked for on the X windows: creating and
// destroying them, placing them, titles, mapping and iconifying, and presenting frames.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "drivers/shown_text.h"
#include "drivers/x11/driver_state.h"
#include "drivers/x11/title_text.h"

namespace winlayer {

void X11Driver::State::ApplyRequests()
{
    for (auto& [handle, window] : doomed) {
        DestroyXWindow(handle, window);
    }
    doomed.clear();
    for (auto& [handle, window] : windows) {
        if (window.xid == 0) {
            CreateXWindow(window);
        }
        const LookChanges toApply = std::exchange(window.toApply, LookChanges{});
        if (toApply.placement) {
            ApplyPlacement(window);
        }
        if (toApply.title) {
            ApplyTitle(window);
        }
        if (toApply.shown) {
            ApplyVisibility(window);
        }
        if (toApply.bar) {
            DrawBar(handle, window);
            RefreshPopup(handle, window);
        }
        if (toApply.menu) {
            ApplyMenuTracking(handle, window);
        }
    }
}

void X11Driver::State::CreateXWindow(XWindow& window)
{
    Display* d = display.get();
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | StructureNotifyMask;
    window.xid = XCreateWindow(d, root, 0, 0, 1, 1, 0, DefaultDepth(d, screen), InputOutput, visual,
                               CWBackPixel | CWBitGravity | CWEventMask, &attributes);
    Atom protocols[] = {atoms.wmDeleteWindow};
    XSetWMProtocols(d, window.xid, protocols, 1);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(d, window.xid, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(d, window.xid, &wmHints);
    window.presenter = std::make_unique<FramePresenter>(d, visual, format, imageGc, sharedMemory, atoms.frameTaken);
}

void X11Driver::State::DestroyXWindow(HWND handle, XWindow& window)
{
    if (popup.owner == handle) {
        ClosePopup();
    }
    window.presenter.reset();  // detaches its segment first
    if (window.xid != 0) {
        XDestroyWindow(display.get(), window.xid);
    }
}

void X11Driver::State::ApplyPlacement(XWindow& window)
{
    // A minimized window's place is the icon's, which the window manager shows.
    if (!window.look.placed || window.look.frame.left == kMinimizedPosition) {
        return;
    }
    // The X window is the client area with the menu bar strip on top; the window manager
    // adds frame and caption.
    const RECT& c = window.look.client;
    const Geometry wanted{static_cast<int>(c.left), static_cast<int>(c.top) - window.Strip(),
                          std::max(1, static_cast<int>(c.right - c.left)),
                          std::max(1, static_cast<int>(c.bottom - c.top) + window.Strip())};
    if (wanted == window.geometry) {
        return;
    }
    Display* d = display.get();
    window.lastResizeSerial = NextRequest(d);
    XMoveResizeWindow(d, window.xid, wanted.x, wanted.y, static_cast<unsigned>(wanted.width),
                      static_cast<unsigned>(wanted.height));
    window.geometry = wanted;
    XSizeHints hints{};
    hints.flags = PPosition | PSize;
    hints.x = wanted.x;
    hints.y = wanted.y;
    hints.width = wanted.width;
    hints.height = wanted.height;
    XSetWMNormalHints(d, window.xid, &hints);
}

void X11Driver::State::ApplyTitle(XWindow& window)
{
    // Both properties, each in its own encoding: window managers read one or the other.
    Display* d = display.get();
    const std::string latin1 = AnsiToLatin1(window.look.title);
    XChangeProperty(d, window.xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
    const std::string utf8 = AnsiToUtf8(window.look.title);
    XChangeProperty(d, window.xid, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

void X11Driver::State::ApplyVisibility(XWindow& window)
{
    // Called only when the core changed something: the X side may be ahead of the core
    // (iconified by the window manager, the report on its way) and must not be put back.
    Display* d = display.get();
    if (!window.look.visible) {
        if (window.mapped) {
            window.mapped = false;
            window.iconic = false;
            ++window.ownUnmaps;
            XWithdrawWindow(d, window.xid, screen);
        }
        return;
    }
    if (!window.mapped) {
        window.mapped = true;
        XMapWindow(d, window.xid);
    }
    if (window.look.minimized && !window.iconic) {
        window.iconic = true;
        XIconifyWindow(d, window.xid, screen);
    } else if (!window.look.minimized && window.iconic) {
        window.iconic = false;
        XMapRaised(d, window.xid);
    }
}

void X11Driver::State::PresentFrames(Clock::time_point now)
{
    for (auto& [handle, window] : windows) {
        if (window.xid == 0) {
            continue;
        }
        const POINT at{window.frameOrigin.x, window.Strip() + window.frameOrigin.y};
        if (window.frameToShow) {
            window.frameToShow = false;
            window.repaintWanted = false;
            window.presenter->Show(window.xid, window.frameShown, at);
        } else if (window.repaintWanted && window.presenter->Ready(now)) {
            window.repaintWanted = false;
            window.presenter->Repaint(window.xid, window.frameShown, at);
        }
    }
}

}  // namespace winlayer
