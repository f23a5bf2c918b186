#include "drivers/x11/x_connection.h"

#include <array>
#include <atomic>

namespace winlayer {
namespace {

std::array<std::atomic<unsigned long>, 256> errorsByRequest{};

int CountError(Display*, XErrorEvent* error)
{
    errorsByRequest[error->request_code].fetch_add(1, std::memory_order_relaxed);
    return 0;
}

}  // namespace

bool HasBgrxVisual(Display* display, int screen)
{
    const Visual* visual = DefaultVisual(display, screen);
    if (DefaultDepth(display, screen) != 24 || visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF) {
        return false;
    }
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        found = found || (formats[i].depth == 24 && formats[i].bits_per_pixel == 32);
    }
    if (formats != nullptr) {
        XFree(formats);
    }
    return found && ImageByteOrder(display) == LSBFirst;
}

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
      netWmStateMaximizedHorz(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False))
{
}

void InstallErrorCounter() { XSetErrorHandler(CountError); }

unsigned long ErrorCount(int majorOpcode)
{
    return errorsByRequest[static_cast<unsigned>(majorOpcode) & 0xFF].load(std::memory_order_relaxed);
}

}  // namespace winlayer
