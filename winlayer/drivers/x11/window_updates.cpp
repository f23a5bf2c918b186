// The driver thread carries out what the core asked for on the X windows: creating and
// destroying them, what names them, titles, mapping and iconifying, and presenting frames.
// Placing them is x_placement.cpp's.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <string>
#include <utility>
#include <vector>

#include "drivers/shown_text.h"
#include "drivers/x11/driver_state.h"
#include "drivers/x11/title_text.h"
#include "drivers/x11/window_icon.h"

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
    // PropertyChangeMask: the window manager's frame extents and maximising.
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | StructureNotifyMask | PropertyChangeMask;
    window.xid = XCreateWindow(d, root, 0, 0, 1, 1, 0, DefaultDepth(d, screen), InputOutput, visual,
                               CWBackPixel | CWBitGravity | CWEventMask, &attributes);
    Atom protocols[] = {atoms.wmDeleteWindow};
    XSetWMProtocols(d, window.xid, protocols, 1);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(d, window.xid, &wmHints);
    SetIdentity(window);
    window.presenter = std::make_unique<FramePresenter>(d, visual, format, imageGc, sharedMemory, atoms.frameTaken);
}

void X11Driver::State::SetIdentity(XWindow& window)
{
    // What task bars and window switchers name and group the window by: the program's name
    // and class, the machine and process it runs as, and an icon.
    Display* d = display.get();
    std::string instance = program_invocation_short_name;
    std::string className = "Plasma";
    XClassHint classHint{instance.data(), className.data()};
    XSetClassHint(d, window.xid, &classHint);

    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* names[] = {host};
        XTextProperty machine{};
        if (XStringListToTextProperty(names, 1, &machine) != 0) {
            XSetWMClientMachine(d, window.xid, &machine);
            XFree(machine.value);
        }
    }
    const long pid = static_cast<long>(getpid());
    XChangeProperty(d, window.xid, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    static const std::vector<unsigned long> icon = NetWmIconValue();
    XChangeProperty(d, window.xid, atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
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
        if (!window.extents) {
            RequestFrameExtents(window);
        }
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
        if (window.frameShown == nullptr) {
            continue;
        }
        const Frame& frame = *window.frameShown;
        const POINT at{frame.origin.x, window.Strip() + frame.origin.y};
        if (window.frameToShow) {
            window.frameToShow = false;
            window.repaintWanted = false;
            window.presenter->Show(window.xid, frame, at);
        } else if (window.repaintWanted && window.presenter->Ready(now)) {
            window.repaintWanted = false;
            window.presenter->Repaint(window.xid, frame, at);
        }
    }
}

}  // namespace winlayer
