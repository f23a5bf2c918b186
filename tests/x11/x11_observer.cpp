/*
 * Finds, reads and drives the windows of other programs over one Xlib connection, held in
 * display_. A call usually starts from a window id, which TopLevelOfProcess, MappedPopup or
 * ActiveWindow can supply; the reading methods turn its properties, geometry or pixels into plain
 * values, and the driving methods send it input through XTest or ask the window manager through
 * SendToWindowManager. The driving methods finish with XSync, which waits for the X server but not
 * for the window manager or the other program to react. Their effects therefore have to be polled
 * for, as WaitFor does, before they are read back.
 */
#include "x11_observer.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <thread>

#include "drivers/x11/x_connection.h"

namespace x11_tests {

// Polls by calling the condition, then looking at the clock, then sleeping. The condition
// therefore runs at least once, even with a zero timeout, and once more after the sleep that
// crosses the deadline. A call can outlast the timeout by about one interval plus the time the
// condition takes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
             std::chrono::milliseconds interval)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
}

XObserver::XObserver(const char* name) : display_(XOpenDisplay(name))
{
    // A window can go between two requests about it (a pop-up closing while the test looks for
    // it); that must not end the test, as Xlib's default handler would. The driver's handler
    // does this, and is the same for every connection of the process.
    winlayer::InstallErrorCounter();
}

// Asks whether the server offers the extension, not whether a segment can be attached, which can
// still fail for a client on another machine. The three numbers are required outputs and are
// dropped.
bool XObserver::HasSharedMemory()
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    return XQueryExtension(display_, "MIT-SHM", &opcode, &event, &error) != False;
}

XObserver::~XObserver()
{
    // XOpenDisplay gives null when it can't connect, and XCloseDisplay must not be handed that.
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

namespace {

// A property's items of `format` bits (format 32 as longs) and its type; empty when absent.
template <typename Item>
std::vector<Item> PropertyItems(Display* display, Window window, const char* name, Atom type = AnyPropertyType)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<Item> items;
    // The length is counted in 32-bit units, so 1 << 20 reads up to 4 MiB. When the property has
    // another type than the one asked for, the server reports that type with no items, so the
    // result is empty just as for an absent property.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == static_cast<int>(sizeof(Item) == 1 ? 8 : 32)) {
        // Xlib hands format 32 data over as an array of long, which is 8 bytes an item on 64-bit
        // Linux. Item must therefore be long for such properties and char for format 8; a 32-bit
        // integer type would pass the format test and read the halves of each long as separate
        // items.
        const Item* values = reinterpret_cast<const Item*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

std::vector<Window> ChildrenOf(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    // The server lists children from the bottom of the stacking order to the top. A window that
    // has gone makes the query fail and gives an empty list, the same as a window without
    // children.
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        found.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

std::vector<Window> TopLevels(Display* display) { return ChildrenOf(display, DefaultRootWindow(display)); }

// The root's children and, under a reparenting window manager, the clients inside its frames
// (a frame may hold the client a level or two down).
std::vector<Window> ClientCandidates(Display* display)
{
    std::vector<Window> found = TopLevels(display);
    // Walks breadth first over the vector it is extending: begin and end mark the level found
    // last. With 3 top-level windows that have 4 children between them, the first pass reads
    // indexes 0 to 2 and appends 4, and the second reads 3 to 6. Indexes are used because the
    // insertion can reallocate and would invalidate iterators.
    for (std::size_t level = 0, begin = 0; level < 2; ++level) {
        const std::size_t end = found.size();
        for (std::size_t i = begin; i < end; ++i) {
            const std::vector<Window> inner = ChildrenOf(display, found[i]);
            found.insert(found.end(), inner.begin(), inner.end());
        }
        begin = end;
    }
    return found;
}

// IsViewable means that the window and all its ancestors are mapped, so a client inside an
// unmapped frame does not count. When the window has gone, the result is false and
// overrideRedirect keeps the value the caller gave it.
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

// Returns the first viewable window whose _NET_WM_PID equals pid, or 0. Outer windows are tried
// before the ones inside them. A process may also own unmapped windows that carry its pid, so a
// match that isn't viewable is passed over and the search goes on.
Window XObserver::TopLevelOfProcess(long pid)
{
    const Atom netWmPid = XInternAtom(display_, "_NET_WM_PID", False);
    for (const Window window : ClientCandidates(display_)) {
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
    // A window manager may keep a window of its own mapped and override-redirect: the one it
    // names in _NET_SUPPORTING_WM_CHECK (openbox does).
    const std::vector<long> managers =
        PropertyItems<long>(display_, DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    // Looking at the root's children is enough, as a window manager leaves override-redirect
    // windows unframed. They come bottom first, so with several pop-ups open the lowest one is
    // returned. Without a window manager the list of exclusions is normally empty.
    for (const Window window : TopLevels(display_)) {
        if (std::find(managers.begin(), managers.end(), static_cast<long>(window)) != managers.end()) {
            continue;
        }
        bool overrideRedirect = false;
        if (Viewable(display_, window, &overrideRedirect) && overrideRedirect) {
            return window;
        }
    }
    return 0;
}

bool XObserver::WindowManagerRunning()
{
    // By the ICCCM convention a window manager owns the selection WM_Sn of the screen it manages.
    // The name here is fixed to screen 0.
    return XGetSelectionOwner(display_, XInternAtom(display_, "WM_S0", False)) != None;
}

Window XObserver::ActiveWindow()
{
    const auto active = PropertyItems<long>(display_, DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // 0 stands both for a missing property and for a manager that reports no active window.
    return active.empty() ? 0 : static_cast<Window>(active.front());
}

namespace {

// A client message to the root window, as pagers and task bars send them to the window manager.
void SendToWindowManager(Display* display, Window window, const char* type, const std::vector<long>& data)
{
    // Zeroed first, so that data items the caller leaves out are sent as 0. A client message of
    // format 32 holds five longs, and the loop below drops anything beyond them.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) {
        event.xclient.data.l[i] = data[i];
    }
    // A window manager is the client that selects SubstructureRedirect on the root, and this mask
    // is what routes the event to it. With no manager running the request has no one to act on it.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display, False);
}

}  // namespace

std::optional<XObserver::Placement> XObserver::PlacementOf(Window window)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return std::nullopt;
    }
    Placement placement{0, 0, attributes.width, attributes.height};
    Window child = 0;
    // The position in the attributes is relative to the parent, which is the frame under a
    // reparenting manager. Translating the window's own origin gives root coordinates, inside the
    // window's border, whatever it is nested in.
    if (XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &placement.x, &placement.y,
                              &child) == 0) {
        return std::nullopt;
    }
    return placement;
}

std::vector<long> XObserver::FrameExtents(Window window)
{
    // In left, right, top, bottom order, as the EWMH specification defines it; empty when the
    // property isn't set.
    return PropertyItems<long>(display_, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
}

long XObserver::WmState(Window window)
{
    // The property's type is the atom WM_STATE itself, so the same name serves as both property
    // and type. The first item is 0 for withdrawn, 1 for normal and 3 for iconic; a window without
    // the property also gives 0, which reads as withdrawn.
    const Atom wmState = XInternAtom(display_, "WM_STATE", False);
    const std::vector<long> value = PropertyItems<long>(display_, window, "WM_STATE", wmState);
    return value.empty() ? 0 : value[0];
}

std::vector<Window> XObserver::FrameButtons(Window window)
{
    // The window manager's frame is the top-level window that holds the client.
    Window frame = window;
    // Climbs one parent at a time until the parent is the root. The child list is fetched just
    // because XQueryTree returns it, and has to be freed on each turn.
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, frame, &root, &parent, &children, &count) == 0) {
            return {};
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            break;
        }
        frame = parent;
    }
    const std::optional<Placement> client = PlacementOf(window);
    // When the window is itself a child of the root it has no frame, and so no buttons to find.
    if (frame == window || !client) {
        return {};
    }
    std::vector<std::pair<int, Window>> buttons;
    for (const Window strip : ChildrenOf(display_, frame)) {
        for (const Window inside : ChildrenOf(display_, strip)) {
            const std::optional<Placement> at = PlacementOf(inside);
            // Buttons are recognised by shape and place, not by name: viewable, square, at least 8
            // pixels wide, two levels below the frame and starting above the client's top edge.
            // Both y values are root coordinates, so they can be compared directly. A theme with
            // oblong buttons or another nesting would yield an empty list.
            if (at && Viewable(display_, inside) && at->width == at->height && at->width >= 8 && at->y < client->y) {
                buttons.emplace_back(at->x, inside);
            }
        }
    }
    // Pairs sort by x first, which puts the buttons in order from left to right; the window id
    // decides between equal positions.
    std::sort(buttons.begin(), buttons.end());
    std::vector<Window> ordered;
    for (const auto& [x, button] : buttons) {
        ordered.push_back(button);
    }
    return ordered;
}

std::pair<std::string, std::string> XObserver::ClassHint(Window window)
{
    const std::vector<char> value = PropertyItems<char>(display_, window, "WM_CLASS", XA_STRING);
    // WM_CLASS holds two strings, each ended by a null byte. Building from the range keeps those
    // bytes: for "app\0App\0" the split is at 3, the rest is "App\0", and dropping its last byte
    // gives {"app", "App"}. A value without a null byte comes back whole as the first string.
    const std::string text(value.begin(), value.end());
    const std::size_t split = text.find('\0');
    if (split == std::string::npos) {
        return {text, ""};
    }
    std::string second = text.substr(split + 1);
    if (!second.empty() && second.back() == '\0') {
        second.pop_back();
    }
    return {text.substr(0, split), second};
}

std::string XObserver::ClientMachine(Window window)
{
    const std::vector<char> value = PropertyItems<char>(display_, window, "WM_CLIENT_MACHINE", XA_STRING);
    return std::string(value.begin(), value.end());
}

long XObserver::Pid(Window window)
{
    const std::vector<long> value = PropertyItems<long>(display_, window, "_NET_WM_PID", XA_CARDINAL);
    // -1 means that the property is absent or does not hold exactly one item.
    return value.size() == 1 ? value[0] : -1;
}

std::vector<XObserver::Icon> XObserver::Icons(Window window)
{
    const std::vector<long> value = PropertyItems<long>(display_, window, "_NET_WM_ICON", XA_CARDINAL);
    std::vector<Icon> icons;
    // The property is a run of icons, each a width, a height and then width times height pixels.
    // For a 2 by 1 icon followed by another, the values are 2, 1, p, p, and at moves from 0 to 4,
    // where the next width stands.
    for (std::size_t at = 0; at + 2 <= value.size();) {
        Icon icon{static_cast<int>(value[at]), static_cast<int>(value[at + 1]), {}};
        const std::size_t count = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
        // A size that isn't positive, or one that asks for more pixels than remain, ends the
        // parsing; icons read before it are kept. This must come before the pixel loop, which
        // indexes value by count.
        if (icon.width <= 0 || icon.height <= 0 || at + 2 + count > value.size()) {
            break;
        }
        for (std::size_t i = 0; i < count; ++i) {
            // Each pixel arrives in a long of its own, and the cast keeps the low 32 bits, which
            // hold the ARGB value.
            icon.pixels.push_back(static_cast<std::uint32_t>(value[at + 2 + i]));
        }
        icons.push_back(std::move(icon));
        at += 2 + count;
    }
    return icons;
}

void XObserver::MoveFrameTo(Window window, int x, int y)
{
    // Without a manager nothing answers the message below, so the window is moved directly. With
    // one, NorthWest gravity makes x and y the outer corner of the frame, not of the client inside
    // it.
    if (!WindowManagerRunning()) {
        XMoveWindow(display_, window, x, y);
        XSync(display_, False);
        return;
    }
    // Gravity NorthWest (1), x and y given (bits 8, 9), from a pager (source 2, bits 12-15).
    const long flags = 1 | 1 << 8 | 1 << 9 | 2 << 12;
    SendToWindowManager(display_, window, "_NET_MOVERESIZE_WINDOW", {flags, x, y, 0, 0});
}

void XObserver::Maximize(Window window, bool maximized)
{
    // _NET_WM_STATE_ADD (1) or _REMOVE (0) of both maximised states, from a pager (2).
    const long vertical = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    const long horizontal = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    // The items are the action, two states to change together, the source and an unused zero. It
    // is a request to the manager, so the new size comes some time after this returns, if it is
    // granted.
    SendToWindowManager(display_, window, "_NET_WM_STATE", {maximized ? 1 : 0, vertical, horizontal, 2, 0});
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
    // Reads up to 1024 units of 32 bits, or 4096 bytes, and accepts the value only as UTF8_STRING.
    // A title stored under another type gives an empty string here; Name reads the older WM_NAME
    // instead.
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
        // Copied before the buffer that Xlib allocated is freed below.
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
    // {0, 0} marks a window that has gone, since a live window is at least 1 by 1. The size leaves
    // out the border and any frame.
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return {0, 0};
    }
    return {attributes.width, attributes.height};
}

namespace {

// A channel of a pixel under `mask`, scaled to 8 bits.
std::uint32_t Channel8(unsigned long pixel, unsigned long mask)
{
    // Without this the search for the lowest set bit below would not end. Visuals without colour
    // masks reach it, and their channels come out as 0.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    // Finds where the mask starts and how many bits it has in a row. For 0xF800 the shift is 11
    // and the width 5.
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
    // A 5-bit value of 16 (10000) becomes 1000010000 after two rounds. total is then 10, so the
    // top 8 bits are taken by shifting right by 2, giving 132. The full value 31 gives 255 and 0
    // stays 0, so both ends of the range are exact.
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
    // Brings RawPixels to 0xRRGGBB whatever the screen's depth, so that expected colours can be
    // written one way. The masks are those of the default visual, so the result holds for windows
    // that use that visual. Bits outside the masks, such as padding or alpha, are dropped, and a
    // failed read stays an empty vector.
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
    // The server refuses the read when the window isn't viewable or the rectangle reaches off the
    // screen, and the result is then empty. Callers should check the size before indexing; pixel
    // (column, row) is at row * width + column.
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

Window XObserver::Root() { return DefaultRootWindow(display_); }

std::pair<int, int> XObserver::ScreenSize()
{
    return {DisplayWidth(display_, DefaultScreen(display_)), DisplayHeight(display_, DefaultScreen(display_))};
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
    // With an empty event mask the server delivers the message to the client that created the
    // window. That program decides what to do, so the window may still be there on return.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void XObserver::TypeKey(Window window, unsigned long keysym, bool withAlt)
{
    // XTest keys go to whatever has the focus, so it has to be set first. The server refuses the
    // focus to a window that isn't viewable, and the key then goes to the window that had it
    // before.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    TypeKeyAsFocused(keysym, withAlt);
}

void XObserver::TypeKeyAsFocused(unsigned long keysym, bool withAlt)
{
    // XTest presses physical keys, so keysyms are turned into keycodes. No Shift is pressed: the
    // keysym of a capital letter types the small one.
    const unsigned alt = XKeysymToKeycode(display_, XK_Alt_L);
    const unsigned key = XKeysymToKeycode(display_, keysym);
    if (withAlt) {
        XTestFakeKeyEvent(display_, alt, True, CurrentTime);
    }
    // The last argument is a delay in milliseconds, not a time stamp; CurrentTime is 0, so press
    // and release follow at once.
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    if (withAlt) {
        // Released a moment later, as a hand does: a window manager that takes the keyboard on
        // the key (openbox's Alt+Tab) must hold it before Alt comes up, or waits for that for good.
        XTestFakeKeyEvent(display_, alt, False, 30);
    }
    XSync(display_, False);
}

void XObserver::FocusFollowsPointer()
{
    // PointerRoot gives the keyboard to whichever top-level window the pointer is in, so later
    // keys depend on where the pointer stands.
    XSetInputFocus(display_, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

Window XObserver::OpenOtherWindow()
{
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x808080;
    const Window window = XCreateWindow(display_, DefaultRootWindow(display_), 600, 500, 200, 150, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWBackPixel, &attributes);
    // Tells the window manager that this window takes the keyboard focus, which lets it be made
    // active.
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(display_, window, &hints);
    XMapWindow(display_, window);
    XSync(display_, False);
    // A manager handles the map request itself, perhaps framing the window first, so XSync alone
    // doesn't mean it is on screen. 0 is returned if it isn't viewable in time. The window belongs
    // to this connection and goes when the connection closes.
    const bool mapped = WaitFor([&] { return Viewable(display_, window); });
    return mapped ? window : 0;
}

void XObserver::Activate(Window window)
{
    if (WindowManagerRunning()) {
        // From a pager (source 2), at no particular time, no window active before it named.
        SendToWindowManager(display_, window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
        return;
    }
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

std::vector<std::uint32_t> XObserver::PixelsUncovered(Window window)
{
    const std::optional<Placement> at = PlacementOf(window);
    if (!at) {
        return {};
    }
    XSetWindowAttributes attributes{};
    // Keeps a window manager from framing or moving the cover, which must lie exactly over the
    // window's inner area.
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    const Window cover = XCreateWindow(display_, DefaultRootWindow(display_), at->x, at->y,
                                       static_cast<unsigned>(at->width), static_cast<unsigned>(at->height), 0,
                                       CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, cover);
    XSync(display_, False);
    // Unmapped and read in one go: the server handles the read before the window's program can
    // have heard of the exposure.
    XUnmapWindow(display_, cover);
    // Reading the image sends the waiting unmap ahead of it in the same stream of requests. An
    // XSync between the two would give the program time to repaint, and the pixels would no longer
    // show what the server itself leaves in the uncovered area.
    std::vector<std::uint32_t> pixels = Pixels(window, 0, 0, at->width, at->height);
    XDestroyWindow(display_, cover);
    XSync(display_, False);
    return pixels;
}

void XObserver::FloodWithKeyThenEscape(Window window, unsigned long keysym, long times)
{
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    const unsigned key = XKeysymToKeycode(display_, keysym);
    // Nothing waits inside the loop, so the keys arrive faster than a slow program may handle
    // them. Escape is sent after them all, so its effect shows that the program has got through
    // the flood.
    for (long i = 0; i < times; ++i) {
        XTestFakeKeyEvent(display_, key, True, CurrentTime);
        XTestFakeKeyEvent(display_, key, False, CurrentTime);
    }
    const unsigned escape = XKeysymToKeycode(display_, XK_Escape);
    XTestFakeKeyEvent(display_, escape, True, CurrentTime);
    XTestFakeKeyEvent(display_, escape, False, CurrentTime);
    XSync(display_, False);
}

void XObserver::ClickAt(Window window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    // Screen -1 means the one the pointer is on. The click lands on whatever is topmost at that
    // root position, so a window that is covered there doesn't receive it.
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
    // The button stays down until ReleaseButton. A drag is PressAt, then MovePointerTo one or more
    // times, then ReleaseButton; a press left unreleased would carry over into later input.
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
    // A window manager may intercept this and choose another size or apply it later, so Size can
    // still give the old one on return. Width and height must be at least 1, or the server rejects
    // the request.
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

void XObserver::RestoreAsTaskBarDoes(Window window)
{
    // As task bars and wmctrl do it: asked of the manager, from a pager (source 2), now; and
    // mapped, raised, which restores an iconified window under any manager.
    SendToWindowManager(display_, window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
    XMapRaised(display_, window);
    XSync(display_, False);
}

}  // namespace x11_tests
