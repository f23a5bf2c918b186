/*
 * Gathers in one constructor what the driver needs from an opened display, then reads properties
 * and messages the window manager over that same display. Errors take a separate path: Xlib calls
 * the handler, which raises a process-wide counter that ErrorCount reads by request code.
 * InstallErrorCounter has to run before the first request that may fail.
 */
#include "drivers/x11/x_connection.h"

#include <array>
#include <atomic>
#include <string>
#include <utility>

#include "drivers/x11/refresh_rate.h"
#include "drivers/x11/screen_scale.h"

namespace winlayer {
namespace {

// Atomic because Xlib runs the handler on whichever thread is reading from the connection, while
// another may be asking for a count.
std::array<std::atomic<unsigned long>, 256> errorsByRequest{};

int CountError(Display*, XErrorEvent* error)
{
    // The request code is an unsigned char, so it cannot index past the 256 counters.
    errorsByRequest[error->request_code].fetch_add(1, std::memory_order_relaxed);
    return 0;
}

}  // namespace

// False makes the server create an atom that does not exist yet, so none of these is None merely
// because no other client has used the name.
Atoms::Atoms(Display* display)
    : wmProtocols(XInternAtom(display, "WM_PROTOCOLS", False)),
      wmDeleteWindow(XInternAtom(display, "WM_DELETE_WINDOW", False)),
      netWmName(XInternAtom(display, "_NET_WM_NAME", False)),
      utf8String(XInternAtom(display, "UTF8_STRING", False)),
      netWmPid(XInternAtom(display, "_NET_WM_PID", False)),
      netWmIcon(XInternAtom(display, "_NET_WM_ICON", False)),
      netFrameExtents(XInternAtom(display, "_NET_FRAME_EXTENTS", False)),
      netRequestFrameExtents(XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False)),
      netWmState(XInternAtom(display, "_NET_WM_STATE", False)),
      netWmStateMaximizedVert(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
      netWmStateMaximizedHorz(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)),
      frameTaken(XInternAtom(display, "_WINLAYER_FRAME_TAKEN", False))
{
}

// Members are initialised in the order the header declares them: display must come first, as
// `opened` is empty once moved from, and scale before screenSize, which divides by it. On screen 0
// the selection is WM_S0.
XConnection::XConnection(DisplayPtr opened, const PixelFormat& screenFormat, bool sharedMemoryWanted)
    : display(std::move(opened)),
      screen(DefaultScreen(display.get())),
      root(RootWindow(display.get(), screen)),
      visual(DefaultVisual(display.get(), screen)),
      format(screenFormat),
      scale(ScreenScale(display.get())),
      screenSize{ToLogicalPixels(DisplayWidth(display.get(), screen), scale),
                 ToLogicalPixels(DisplayHeight(display.get(), screen), scale)},
      presentInterval(RefreshInterval(display.get(), root)),
      atoms(display.get()),
      wmSelection(XInternAtom(display.get(), ("WM_S" + std::to_string(screen)).c_str(), False)),
      imageGc(XCreateGC(display.get(), root, 0, nullptr)),
      painter(std::make_unique<MenuPainter>(display.get(), screen, visual, format, MenuText::Antialiased, scale)),
      sharedMemory(display.get(), sharedMemoryWanted)
{
}

// The painter and the GC go while the display is still open; XSync then waits until the server has
// handled everything sent, so late errors still reach the handler.
XConnection::~XConnection()
{
    painter.reset();
    XFreeGC(display.get(), imageGc);
    XSync(display.get(), False);
}

bool XConnection::WindowManagerRunning() const { return XGetSelectionOwner(display.get(), wmSelection) != None; }

std::vector<long> XConnection::LongProperty(Window xid, Atom property, Atom type, long most) const
{
    Atom actualType = 0;
    int itemFormat = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    // `most` counts 32-bit items, and a longer property is cut there without notice, since `after`
    // is not looked at.
    if (XGetWindowProperty(display.get(), xid, property, 0, most, False, type, &actualType, &itemFormat, &count,
                           &after, &data) == Success &&
        data != nullptr && actualType == type && itemFormat == 32) {
        // Format 32 arrives as an array of long, eight bytes apiece on 64-bit Linux, so it must
        // not be read as 32-bit integers.
        const long* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    // Outside the check above, because Xlib can hand over a buffer even when the type or format
    // does not match.
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

void XConnection::AskWindowManager(Window xid, Atom type, long first, long second, long third, long fourth) const
{
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = xid;
    request.xclient.message_type = type;
    request.xclient.format = 32;
    request.xclient.data.l[0] = first;
    request.xclient.data.l[1] = second;
    request.xclient.data.l[2] = third;
    request.xclient.data.l[3] = fourth;
    // The event names `xid` but goes to the root, where the window manager listens with these
    // masks; the fifth item stays 0.
    XSendEvent(display.get(), root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
}

void InstallErrorCounter() { XSetErrorHandler(CountError); }

unsigned long ErrorCount(int majorOpcode)
{
    // The mask keeps any argument within the table.
    return errorsByRequest[static_cast<unsigned>(majorOpcode) & 0xFF].load(std::memory_order_relaxed);
}

}  // namespace winlayer
