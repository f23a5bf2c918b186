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

Atoms::Atoms(Display* display)
    : wmProtocols(XInternAtom(display, "WM_PROTOCOLS", False)),
      wmDeleteWindow(XInternAtom(display, "WM_DELETE_WINDOW", False)),
      netWmName(XInternAtom(display, "_NET_WM_NAME", False)),
      utf8String(XInternAtom(display, "UTF8_STRING", False)),
      netWmPid(XInternAtom(display, "_NET_WM_PID", False)),
      frameTaken(XInternAtom(display, "_WINLAYER_FRAME_TAKEN", False))
{
}

void InstallErrorCounter() { XSetErrorHandler(CountError); }

unsigned long ErrorCount(int majorOpcode)
{
    return errorsByRequest[static_cast<unsigned>(majorOpcode) & 0xFF].load(std::memory_order_relaxed);
}

}  // namespace winlayer
