// Where the X window goes for the core's placement, and what the display's own moves, sizes and
// maximising report to the core.
//
// The core places the Win32 frame; the X window shows the client area with the menu strip above
// it. With no window manager the X window goes where the core has the client area. A window
// manager draws a frame of its own, of other sizes than Win32's: the driver asks it to put that
// frame's top-left corner where the core has the Win32 frame (NorthWestGravity), as Windows
// would place the window, and learns from the frame extents where the X window then lands.
// Whatever the display shows that the core's placement does not stand for (the user moved or
// sized the window, the manager maximised it or placed it elsewhere) is reported as the client
// area's new place and size; the core's answer to a report asks for nothing more.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "drivers/x11/driver_state.h"

namespace winlayer {
namespace {

// A window property of 32-bit items (Xlib hands them over as longs); empty when unreadable.
std::vector<long> LongProperty(Display* d, Window xid, Atom property, Atom type, long most)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(d, xid, property, 0, most, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && actualType == type && format == 32) {
        const long* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

// The core answers a report by placing the window where the driver now believes it is.
void ExpectAnswer(XWindow& window)
{
    constexpr std::size_t kMostOnTheirWay = 16;  // a bound in case an answer never comes
    window.answers.push_back(window.asked);
    if (window.answers.size() > kMostOnTheirWay) {
        window.answers.pop_front();
    }
}

}  // namespace

bool X11Driver::State::WindowManagerRunning() const
{
    return XGetSelectionOwner(display.get(), wmSelection) != None;
}

void X11Driver::State::ApplyPlacement(XWindow& window)
{
    // A minimized window's place is the icon's, which the window manager shows.
    if (!window.look.placed || window.look.frame.left == kMinimizedPosition) {
        return;
    }
    const RECT& client = window.look.client;
    const RECT& frame = window.look.frame;
    const Geometry asked{static_cast<int>(client.left), static_cast<int>(client.top) - window.Strip(),
                         std::max(1, static_cast<int>(client.right - client.left)),
                         std::max(1, static_cast<int>(client.bottom - client.top) + window.Strip())};
    std::deque<Geometry>& answers = window.answers;
    const auto answer = std::find(answers.begin(), answers.end(), asked);
    if (answer != answers.end()) {
        answers.erase(answers.begin(), answer + 1);  // the core took what the display showed
        return;
    }
    // The core's answer with a size of its own (a limit it keeps) is still the answer to where.
    const auto moved = std::find_if(answers.begin(), answers.end(),
                                    [&](const Geometry& g) { return g.x == asked.x && g.y == asked.y; });
    if (moved != answers.end()) {
        answers.erase(answers.begin(), moved + 1);
    }
    const bool move = !window.askedKnown || asked.x != window.asked.x || asked.y != window.asked.y;
    const bool size = !window.askedKnown || asked.width != window.asked.width || asked.height != window.asked.height;
    window.asked = asked;
    window.askedKnown = true;
    if (!move && !size) {
        return;  // the core took what the display shows, or placed the window where it was
    }

    if (window.maximized) {
        // The program places a window the manager has maximised: as on Windows, the window
        // takes the place and size given, which a manager grants only to a window it no longer
        // holds maximised.
        TakeBackMaximised(window);
    }
    XWindowChanges changes{};
    unsigned mask = 0;
    XSizeHints hints{};
    hints.flags = PPosition | PSize | PWinGravity;
    hints.win_gravity = NorthWestGravity;
    if (size) {
        mask |= CWWidth | CWHeight;
        changes.width = window.expected.width = asked.width;
        changes.height = window.expected.height = asked.height;
    }
    if (move) {
        mask |= CWX | CWY;
        if (WindowManagerRunning()) {
            changes.x = static_cast<int>(frame.left);
            changes.y = static_cast<int>(frame.top);
            window.framePlace = POINT{frame.left, frame.top};
            window.expectedPlaceKnown = window.extents.has_value();
            if (window.extents) {
                window.expected.x = changes.x + window.extents->left;
                window.expected.y = changes.y + window.extents->top;
            }
        } else {
            changes.x = window.expected.x = asked.x;
            changes.y = window.expected.y = asked.y;
            window.framePlace.reset();
            window.expectedPlaceKnown = true;
        }
    }
    Display* d = display.get();
    window.lastPlacementSerial = NextRequest(d);
    XConfigureWindow(d, window.xid, mask, &changes);
    // The hints' own place and size are obsolete (managers read the window's); the flags are
    // what counts: the program chose the place, and the manager's frame hangs from its corner.
    hints.x = move ? changes.x : asked.x;
    hints.y = move ? changes.y : asked.y;
    hints.width = asked.width;
    hints.height = asked.height;
    XSetWMNormalHints(d, window.xid, &hints);
}

void X11Driver::State::TakeBackMaximised(XWindow& window)
{
    // _NET_WM_STATE_REMOVE (0) of both maximised states, from an application (1).
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window.xid;
    request.xclient.message_type = atoms.netWmState;
    request.xclient.format = 32;
    request.xclient.data.l[0] = 0;
    request.xclient.data.l[1] = static_cast<long>(atoms.netWmStateMaximizedVert);
    request.xclient.data.l[2] = static_cast<long>(atoms.netWmStateMaximizedHorz);
    request.xclient.data.l[3] = 1;
    XSendEvent(display.get(), root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
}

void X11Driver::State::RequestFrameExtents(XWindow& window)
{
    Display* d = display.get();
    TakeFrameExtents(window);
    if (window.extents || !WindowManagerRunning()) {
        return;
    }
    // The manager answers by setting _NET_FRAME_EXTENTS, seen as a PropertyNotify.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window.xid;
    request.xclient.message_type = atoms.netRequestFrameExtents;
    request.xclient.format = 32;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
}

void X11Driver::State::TakeFrameExtents(XWindow& window)
{
    const std::vector<long> sides = LongProperty(display.get(), window.xid, atoms.netFrameExtents, XA_CARDINAL, 4);
    if (sides.size() != 4) {
        return;
    }
    auto clamped = [](long side) { return static_cast<int>(std::clamp(side, 0L, 1000L)); };
    window.extents = FrameExtents{clamped(sides[0]), clamped(sides[1]), clamped(sides[2]), clamped(sides[3])};
    // A frame placed before the extents were known: now the X window's place follows.
    if (window.framePlace && !window.expectedPlaceKnown) {
        window.expected.x = static_cast<int>(window.framePlace->x) + window.extents->left;
        window.expected.y = static_cast<int>(window.framePlace->y) + window.extents->top;
        window.expectedPlaceKnown = true;
    }
}

void X11Driver::State::TakeWindowState(HWND handle, XWindow& window, std::vector<UserReport>& reports)
{
    const std::vector<long> states = LongProperty(display.get(), window.xid, atoms.netWmState, XA_ATOM, 64);
    auto has = [&](Atom state) {
        return std::find(states.begin(), states.end(), static_cast<long>(state)) != states.end();
    };
    const bool maximized = has(atoms.netWmStateMaximizedVert) && has(atoms.netWmStateMaximizedHorz);
    if (maximized != window.maximized && !window.iconic) {
        window.maximized = maximized;
        ExpectAnswer(window);
        AddClientAreaReport(reports, handle, input::ClientAreaSeen{std::nullopt, std::nullopt, maximized});
    }
}

void X11Driver::State::SeeWhereItIs(HWND handle, XWindow& window, std::vector<UserReport>& reports)
{
    Display* d = display.get();
    ::Window rootOfWindow = 0;
    Geometry now;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    ::Window child = 0;
    if (XGetGeometry(d, window.xid, &rootOfWindow, &x, &y, &width, &height, &border, &depth) == 0 ||
        XTranslateCoordinates(d, window.xid, root, 0, 0, &now.x, &now.y, &child) == 0) {
        return;
    }
    now.width = static_cast<int>(width);
    now.height = static_cast<int>(height);
    SeeGeometry(handle, window, now, reports);
}

void X11Driver::State::SeeGeometry(HWND handle, XWindow& window, const Geometry& now, std::vector<UserReport>& reports)
{
    const bool moved = !window.expectedPlaceKnown || now.x != window.expected.x || now.y != window.expected.y;
    const bool sized = now.width != window.expected.width || now.height != window.expected.height;
    if (!moved && !sized) {
        return;
    }
    // What the core will take, so that its answer asks for nothing more.
    input::ClientAreaSeen seen;
    if (moved) {
        window.expected.x = now.x;
        window.expected.y = now.y;
        window.expectedPlaceKnown = true;
        window.framePlace.reset();
        window.asked.x = now.x;
        window.asked.y = now.y;
        seen.topLeft = POINT{now.x, now.y + window.Strip()};
    }
    if (sized) {
        window.expected.width = now.width;
        window.expected.height = now.height;
        window.asked.width = now.width;
        window.asked.height = now.height;
        seen.size = SIZE{now.width, std::max(0, now.height - window.Strip())};
    }
    ExpectAnswer(window);
    AddClientAreaReport(reports, handle, seen);
}

}  // namespace winlayer
