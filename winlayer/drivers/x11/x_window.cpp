// What the driver's thread does to one X window for the core: creating and destroying it, what
// names it, its title, mapping and iconifying it, and presenting its frames. Placing it is
// x_placement.cpp's.
#include "drivers/x11/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <string>
#include <vector>

#include "drivers/shown_text.h"
#include "drivers/x11/title_text.h"
#include "drivers/x11/window_icon.h"

namespace winlayer {
namespace {

// What task bars and window switchers name and group the window by: the program's name and
// class, the machine and process it runs as, and an icon.
void SetIdentity(XConnection& x, Window xid)
{
    Display* d = x.display.get();
    std::string instance = program_invocation_short_name;
    std::string className = "Plasma";
    XClassHint classHint{instance.data(), className.data()};
    XSetClassHint(d, xid, &classHint);

    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* names[] = {host};
        XTextProperty machine{};
        if (XStringListToTextProperty(names, 1, &machine) != 0) {
            XSetWMClientMachine(d, xid, &machine);
            XFree(machine.value);
        }
    }
    const long pid = static_cast<long>(getpid());
    XChangeProperty(d, xid, x.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    static const std::vector<unsigned long> icon = NetWmIconValue();
    XChangeProperty(d, xid, x.atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
}

}  // namespace

void XWindow::Create(XConnection& x)
{
    Display* d = x.display.get();
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    // PropertyChangeMask: the window manager's frame extents and maximising; FocusChangeMask: the
    // window's activation.
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | StructureNotifyMask | PropertyChangeMask | FocusChangeMask;
    xid = XCreateWindow(d, x.root, 0, 0, 1, 1, 0, DefaultDepth(d, x.screen), InputOutput, x.visual,
                        CWBackPixel | CWBitGravity | CWEventMask, &attributes);
    Atom protocols[] = {x.atoms.wmDeleteWindow};
    XSetWMProtocols(d, xid, protocols, 1);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(d, xid, &wmHints);
    SetIdentity(x, xid);
    scale = x.scale;
    presenter = std::make_unique<FramePresenter>(d, x.visual, x.format, x.imageGc,
                                                 x.sharedMemory, x.atoms.frameTaken);
}

void XWindow::Destroy(XConnection& x)
{
    presenter.reset();  // detaches its segment first
    if (xid != 0) {
        XDestroyWindow(x.display.get(), xid);
    }
}

void XWindow::ApplyTitle(XConnection& x)
{
    // Both properties, each in its own encoding: window managers read one or the other.
    Display* d = x.display.get();
    const std::string latin1 = AnsiToLatin1(look.title);
    XChangeProperty(d, xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
    const std::string utf8 = AnsiToUtf8(look.title);
    XChangeProperty(d, xid, x.atoms.netWmName, x.atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

void XWindow::ApplyVisibility(XConnection& x)
{
    const Placement& placement = look.placement;
    if ((placement.visible == visibleApplied && placement.minimized == minimizedApplied) ||
        placement.reportsTaken < lastStateReport) {
        return;
    }
    visibleApplied = placement.visible;
    minimizedApplied = placement.minimized;
    Display* d = x.display.get();
    if (!placement.visible) {
        if (mapped) {
            mapped = false;
            iconic = false;
            ++ownUnmaps;
            XWithdrawWindow(d, xid, x.screen);
        }
        return;
    }
    if (!mapped) {
        if (!extents) {
            RequestFrameExtents(x);
        }
        mapped = true;
        XMapWindow(d, xid);
    }
    if (placement.minimized && !iconic) {
        iconic = true;
        XIconifyWindow(d, xid, x.screen);
    } else if (!placement.minimized && iconic) {
        iconic = false;
        XMapRaised(d, xid);
    }
}

void XWindow::Present(Clock::time_point now)
{
    if (xid == 0 || frameShown == nullptr) {
        return;
    }
    const Frame& frame = *frameShown;
    const POINT at{frame.origin.x, ScreenStrip() + frame.origin.y};
    presenter->SendParts(now);  // of the frame on its way, as far as the link has room
    if (frameToShow) {
        frameToShow = false;
        repaintWanted = false;
        presenter->Show(xid, frame, at);
    } else if (repaintWanted && presenter->Ready(now)) {
        repaintWanted = false;
        presenter->Repaint(xid, frame, at);
    }
}

}  // namespace winlayer
