// Where the X window goes for the core's placement, and what the display's own moves, sizes and
// maximising report to the core.
//
// The core places the Win32 frame and says what the display should show: the client area with
// the menu bar above it, which is the X window. With no window manager the X window goes there.
// A window manager draws a frame of its own, of other sizes than Win32's: the driver asks it to
// put that frame's top-left corner where the core has the Win32 frame (NorthWestGravity), as
// Windows would place the window, and learns from the frame extents where the X window then
// lands. Whatever the display shows that differs from that (the user moved or sized the
// window, the manager maximised it or placed it elsewhere) is reported as the client area's new
// place and size; the core says which report its placement answers, and an answer that the
// display shows already asks nothing more of it.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "drivers/x11/x_window.h"

namespace winlayer {
namespace {

// A rectangle of the placement (logical pixels) on the screen at `scale`, edge by edge.
Geometry GeometryOf(const RECT& r, double scale)
{
    const RECT on = ToDevicePixels(r, scale);
    return Geometry{static_cast<int>(on.left), static_cast<int>(on.top), std::max(1, static_cast<int>(on.right - on.left)),
                    std::max(1, static_cast<int>(on.bottom - on.top))};
}

}  // namespace

void XWindow::Place(XConnection& x)
{
    const Placement& placement = look.placement;
    // A minimised window's place is the icon's, which the window manager shows.
    if (!look.placed || placement.minimized) {
        return;
    }
    strip = placement.MenuBarHeight();
    if (JudgePlacement(displayed, placement.answers, placement.shown) != PlacementVerdict::ToShow) {
        return;
    }
    const Geometry wanted = GeometryOf(placement.shown, scale);
    const std::optional<Geometry> before =
        displayed.shows ? std::optional(GeometryOf(*displayed.shows, scale)) : std::nullopt;
    const bool move = !before || wanted.x != before->x || wanted.y != before->y;
    const bool size = !before || wanted.width != before->width || wanted.height != before->height;
    displayed.shows = placement.shown;

    if (maximized) {
        // The program places a window the manager has maximised: as on Windows, the window
        // takes the place and size given, which a manager grants only to a window it no longer
        // holds maximised.
        x.AskWindowManager(xid, x.atoms.netWmState, 0 /* _NET_WM_STATE_REMOVE */,
                           static_cast<long>(x.atoms.netWmStateMaximizedVert),
                           static_cast<long>(x.atoms.netWmStateMaximizedHorz), 1 /* from an application */);
    }
    XWindowChanges changes{};
    unsigned mask = 0;
    if (size) {
        mask |= CWWidth | CWHeight;
        changes.width = expected.width = wanted.width;
        changes.height = expected.height = wanted.height;
    }
    if (move) {
        mask |= CWX | CWY;
        if (x.WindowManagerRunning()) {
            changes.x = ToDevicePixels(static_cast<int>(placement.frame.left), scale);
            changes.y = ToDevicePixels(static_cast<int>(placement.frame.top), scale);
            framePlace = POINT{changes.x, changes.y};
            expectedPlaceKnown = extents.has_value();
            if (extents) {
                expected.x = changes.x + extents->left;
                expected.y = changes.y + extents->top;
            }
        } else {
            changes.x = expected.x = wanted.x;
            changes.y = expected.y = wanted.y;
            framePlace.reset();
            expectedPlaceKnown = true;
        }
    }
    Display* d = x.display.get();
    lastConfigureSerial = NextRequest(d);
    XConfigureWindow(d, xid, mask, &changes);
    // The hints' own place and size are obsolete (managers read the window's); the flags are
    // what counts: the program chose the place, and the manager's frame hangs from its corner.
    XSizeHints hints{};
    hints.flags = PPosition | PSize | PWinGravity;
    hints.win_gravity = NorthWestGravity;
    hints.x = move ? changes.x : wanted.x;
    hints.y = move ? changes.y : wanted.y;
    hints.width = wanted.width;
    hints.height = wanted.height;
    XSetWMNormalHints(d, xid, &hints);
}

void XWindow::RequestFrameExtents(XConnection& x)
{
    TakeFrameExtents(x);
    if (extents || !x.WindowManagerRunning()) {
        return;
    }
    // The manager answers by setting _NET_FRAME_EXTENTS, seen as a PropertyNotify.
    x.AskWindowManager(xid, x.atoms.netRequestFrameExtents);
}

void XWindow::TakeFrameExtents(XConnection& x)
{
    const std::vector<long> sides = x.LongProperty(xid, x.atoms.netFrameExtents, XA_CARDINAL, 4);
    if (sides.size() != 4) {
        return;
    }
    auto clamped = [](long side) { return static_cast<int>(std::clamp(side, 0L, 1000L)); };
    extents = FrameExtents{clamped(sides[0]), clamped(sides[1]), clamped(sides[2]), clamped(sides[3])};
    // A frame placed before the extents were known: now the X window's place follows.
    if (framePlace && !expectedPlaceKnown) {
        expected.x = static_cast<int>(framePlace->x) + extents->left;
        expected.y = static_cast<int>(framePlace->y) + extents->top;
        expectedPlaceKnown = true;
    }
}

void XWindow::TakeWindowState(XConnection& x, HWND handle, std::vector<UserReport>& reports)
{
    const std::vector<long> states = x.LongProperty(xid, x.atoms.netWmState, XA_ATOM, 64);
    auto has = [&](Atom state) {
        return std::find(states.begin(), states.end(), static_cast<long>(state)) != states.end();
    };
    const bool nowMaximized = has(x.atoms.netWmStateMaximizedVert) && has(x.atoms.netWmStateMaximizedHorz);
    if (nowMaximized != maximized && !iconic) {
        maximized = nowMaximized;
        AddClientAreaReport(reports, handle, input::ClientAreaSeen{std::nullopt, std::nullopt, nowMaximized});
    }
}

void XWindow::SeeWhereItIs(XConnection& x, HWND handle, std::vector<UserReport>& reports)
{
    Display* d = x.display.get();
    ::Window rootOfWindow = 0;
    Geometry now;
    int ignoredX = 0;
    int ignoredY = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    ::Window child = 0;
    if (XGetGeometry(d, xid, &rootOfWindow, &ignoredX, &ignoredY, &width, &height, &border, &depth) == 0 ||
        XTranslateCoordinates(d, xid, x.root, 0, 0, &now.x, &now.y, &child) == 0) {
        return;
    }
    now.width = static_cast<int>(width);
    now.height = static_cast<int>(height);
    See(handle, now, reports);
}

void XWindow::See(HWND handle, const Geometry& now, std::vector<UserReport>& reports)
{
    const bool moved = !expectedPlaceKnown || now.x != expected.x || now.y != expected.y;
    const bool sized = now.width != expected.width || now.height != expected.height;
    if (!moved && !sized) {
        return;
    }
    if (moved) {
        expected.x = now.x;
        expected.y = now.y;
        expectedPlaceKnown = true;
        framePlace.reset();
    }
    if (sized) {
        expected.width = now.width;
        expected.height = now.height;
    }
    // The display shows the window elsewhere now: that is what its report stands for, and what
    // the core's answer to it will be compared with; in logical pixels.
    const auto logical = [this](int device) { return ToLogicalPixels(device, scale); };
    const RECT on{logical(now.x), logical(now.y), logical(now.x + now.width), logical(now.y + now.height)};
    RECT shows = displayed.shows.value_or(on);
    input::ClientAreaSeen seen;
    if (moved) {
        shows = RECT{on.left, on.top, on.left + (shows.right - shows.left), on.top + (shows.bottom - shows.top)};
        seen.topLeft = POINT{on.left, on.top + Strip()};
    }
    if (sized) {
        shows.right = shows.left + (on.right - on.left);
        shows.bottom = shows.top + (on.bottom - on.top);
        seen.size = SIZE{on.right - on.left, std::max<LONG>(0, on.bottom - on.top - Strip())};
    }
    displayed.shows = shows;
    AddClientAreaReport(reports, handle, seen);
}

}  // namespace winlayer
