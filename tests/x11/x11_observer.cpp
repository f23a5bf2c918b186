#include "x11_observer.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <thread>

#include "drivers/x11/x_connection.h"

namespace x11_tests {

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

XObserver::XObserver(const char* name) : display_(XOpenDisplay(name))
{
    // A window can go between two requests about it (a pop-up closing while the test looks for
    // it); that must not end the test, as Xlib's default handler would. The driver's handler
    // does this, and is the same for every connection of the process.
    winlayer::InstallErrorCounter();
}

bool XObserver::HasSharedMemory()
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    return XQueryExtension(display_, "MIT-SHM", &opcode, &event, &error) != False;
}

XObserver::~XObserver()
{
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

namespace {

std::vector<Window> TopLevels(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        found.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

bool Viewable(Display* display, Window window, bool* overrideRedirect = nullptr)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return false;
    }
    if (overrideRedirect != nullptr) {
        *overrideRedirect = attributes.override_redirect != 0;
    }
    return attributes.map_state == IsViewable;
}

}  // namespace

Window XObserver::TopLevelOfProcess(long pid)
{
    const Atom netWmPid = XInternAtom(display_, "_NET_WM_PID", False);
    for (const Window window : TopLevels(display_)) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool read = XGetWindowProperty(display_, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                                             &count, &after, &data) == Success;
        const bool matches = read && data != nullptr && format == 32 && count == 1 &&
                             *reinterpret_cast<const long*>(data) == pid;
        if (data != nullptr) {
            XFree(data);
        }
        if (matches && Viewable(display_, window)) {
            return window;
        }
    }
    return 0;
}

Window XObserver::MappedPopup()
{
    for (const Window window : TopLevels(display_)) {
        bool overrideRedirect = false;
        if (Viewable(display_, window, &overrideRedirect) && overrideRedirect) {
            return window;
        }
    }
    return 0;
}

std::string XObserver::Utf8Title(Window window)
{
    const Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && type == utf8 && format == 8) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return title;
}

std::string XObserver::Name(Window window)
{
    char* name = nullptr;
    std::string text;
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
        text = name;
    }
    if (name != nullptr) {
        XFree(name);
    }
    return text;
}

std::pair<int, int> XObserver::Size(Window window)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return {0, 0};
    }
    return {attributes.width, attributes.height};
}

namespace {

// A channel of a pixel under `mask`, scaled to 8 bits.
std::uint32_t Channel8(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    int bits = 0;
    while (((mask >> (shift + bits)) & 1) != 0) {
        ++bits;
    }
    const unsigned long value = (pixel & mask) >> shift;
    if (bits >= 8) {
        return static_cast<std::uint32_t>(value >> (bits - 8));
    }
    // Widened as a display does: the top bits repeated below.
    std::uint32_t wide = 0;
    for (int filled = 0; filled < 8; filled += bits) {
        wide = (wide << bits) | static_cast<std::uint32_t>(value);
    }
    const int total = ((8 + bits - 1) / bits) * bits;
    return (wide >> (total - 8)) & 0xFF;
}

}  // namespace

int XObserver::Depth() { return DefaultDepth(display_, DefaultScreen(display_)); }

std::vector<std::uint32_t> XObserver::Pixels(Window window, int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels = RawPixels(window, x, y, width, height);
    const Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
    for (std::uint32_t& p : pixels) {
        p = Channel8(p, visual->red_mask) << 16 | Channel8(p, visual->green_mask) << 8 |
            Channel8(p, visual->blue_mask);
    }
    return pixels;
}

std::vector<std::uint32_t> XObserver::RawPixels(Window window, int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)));
        }
    }
    XDestroyImage(image);
    return pixels;
}

void XObserver::SendDeleteWindow(Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void XObserver::TypeKey(Window window, unsigned long keysym, bool withAlt)
{
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    const unsigned alt = XKeysymToKeycode(display_, XK_Alt_L);
    const unsigned key = XKeysymToKeycode(display_, keysym);
    if (withAlt) {
        XTestFakeKeyEvent(display_, alt, True, CurrentTime);
    }
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    if (withAlt) {
        XTestFakeKeyEvent(display_, alt, False, CurrentTime);
    }
    XSync(display_, False);
}

void XObserver::ClickAt(Window window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void XObserver::MovePointerTo(Window window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XSync(display_, False);
}

void XObserver::PressAt(Window window, int x, int y)
{
    MovePointerTo(window, x, y);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
}

void XObserver::ReleaseButton()
{
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void XObserver::ResizeTo(Window window, int width, int height)
{
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

void XObserver::Unmap(Window window)
{
    XUnmapWindow(display_, window);
    XSync(display_, False);
}

void XObserver::Map(Window window)
{
    XMapWindow(display_, window);
    XSync(display_, False);
}

}  // namespace x11_tests
