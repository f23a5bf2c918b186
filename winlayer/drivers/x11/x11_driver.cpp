#include "drivers/x11/x11_driver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "drivers/x11/ansi_to_utf8.h"
#include "drivers/x11/key_mapping.h"
#include "drivers/x11/menu_view.h"
#include "user32/input.h"
#include "user32/metrics.h"

namespace winlayer {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The fastest the driver presents a window's pixels; frames that come quicker replace each
// other, so the program's own rate is never limited by the display.
constexpr std::chrono::milliseconds kPresentInterval{8};

// Requests on a window that has just gone (a frame on its way, a pop-up closing) fail
// harmlessly; the default handler would end the program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Wakes the driver thread out of poll().
class WakePipe {
public:
    WakePipe()
    {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
            fds_[0] = fds_[1] = -1;
        }
    }
    ~WakePipe()
    {
        for (const int fd : fds_) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    bool Ok() const { return fds_[0] >= 0; }
    int ReadEnd() const { return fds_[0]; }
    void Wake() const
    {
        const char byte = 1;
        if (write(fds_[1], &byte, 1) < 0) {
            // Full: the thread is awake already.
        }
    }
    void Drain() const
    {
        char bytes[64];
        while (read(fds_[0], bytes, sizeof bytes) > 0) {
        }
    }

private:
    int fds_[2];
};

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    bool operator==(const Geometry&) const = default;
};

struct WindowRecord {
    // What the core wants shown; written by the core's operations.
    bool visible = false;
    bool minimized = false;
    bool shownChanged = false;
    RECT frame{};
    RECT client{};
    bool placed = false;
    bool placementChanged = false;
    std::string title;
    bool titleChanged = false;
    std::vector<MenuEntry> bar;
    bool hasMenu = false;
    bool barChanged = false;
    Surface incoming;
    POINT incomingOrigin{};
    bool frameWaiting = false;

    // What the driver thread has done about it.
    Window xid = 0;
    bool mapped = false;
    bool iconic = false;  // as far as the core has been told
    int ownUnmaps = 0;    // UnmapNotify events still to come from our own unmapping
    Geometry requested;   // the X window's size and place, as asked for or as last reported
    unsigned long lastResizeSerial = 0;

    // The frame on the screen; touched by the driver thread only, outside the mutex too.
    Surface presented;
    POINT presentedOrigin{};

    int Strip() const { return hasMenu ? kMenuBarHeight : 0; }
};

// One report to the core, made after the driver's mutex is released.
struct Report {
    enum class Kind { FrameDragged, Minimize, Restore, Close, MenuItem, Key } kind;
    HWND window;
    int first = 0;
    int second = 0;
    bool withAlt = false;
};

void Send(const Report& report)
{
    switch (report.kind) {
    case Report::Kind::FrameDragged: input::FrameDragged(report.window, report.first, report.second); break;
    case Report::Kind::Minimize: input::MinimizeClicked(report.window); break;
    case Report::Kind::Restore: input::RestoreClicked(report.window); break;
    case Report::Kind::Close: input::CloseClicked(report.window); break;
    case Report::Kind::MenuItem: input::MenuItemChosen(report.window, static_cast<UINT>(report.first)); break;
    case Report::Kind::Key: input::KeyPressed(report.window, static_cast<UINT>(report.first), report.withAlt); break;
    }
}

struct Presentation {
    std::shared_ptr<WindowRecord> record;
    Window xid;
    int strip;
};

// Whether the display's default visual lays pixels out as BGRX words do.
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
    return found;
}

}  // namespace

struct X11Driver::State {
    explicit State(DisplayPtr opened)
        : display(std::move(opened)),
          screen(DefaultScreen(display.get())),
          root(RootWindow(display.get(), screen)),
          visual(DefaultVisual(display.get(), screen)),
          screenSize{DisplayWidth(display.get(), screen), DisplayHeight(display.get(), screen)},
          wmProtocols(XInternAtom(display.get(), "WM_PROTOCOLS", False)),
          wmDeleteWindow(XInternAtom(display.get(), "WM_DELETE_WINDOW", False)),
          netWmName(XInternAtom(display.get(), "_NET_WM_NAME", False)),
          utf8String(XInternAtom(display.get(), "UTF8_STRING", False)),
          netWmPid(XInternAtom(display.get(), "_NET_WM_PID", False)),
          imageGc(XCreateGC(display.get(), root, 0, nullptr)),
          painter(std::make_unique<MenuPainter>(display.get(), root))
    {
    }
    ~State()
    {
        Display* d = display.get();
        if (popup.xid != 0) {
            XDestroyWindow(d, popup.xid);
        }
        for (const auto& [handle, record] : windows) {
            if (record->xid != 0) {
                XDestroyWindow(d, record->xid);
            }
        }
        for (const Window xid : doomed) {
            XDestroyWindow(d, xid);
        }
        painter.reset();
        XFreeGC(d, imageGc);
        XSync(d, False);
    }

    void WakeLocked()
    {
        if (!wakePending) {
            wakePending = true;
            wake.Wake();
        }
    }
    std::shared_ptr<WindowRecord> Find(HWND window) const
    {
        auto found = windows.find(window);
        return found == windows.end() ? nullptr : found->second;
    }

    // Driver thread.
    void Loop();
    // Applies what the core asked for; takes the waiting frames when `present`. Returns whether
    // frames are left waiting.
    bool ApplyLocked(std::vector<Presentation>& frames, bool present);
    void CreateLocked(WindowRecord& record);
    void ApplyVisibilityLocked(WindowRecord& record);
    void Present(const Presentation& frame);
    void Handle(const XEvent& event, std::vector<Report>& reports);
    void HandleButtonLocked(const XEvent& event, std::vector<Report>& reports);
    void OpenPopupLocked(HWND owner, WindowRecord& record, int entry);
    void ClosePopupLocked();
    void DrawBarLocked(const WindowRecord& record);
    HWND HandleOfLocked(Window xid) const;

    DisplayPtr display;  // first: closed last
    int screen;
    Window root;
    Visual* visual;
    SIZE screenSize;
    Atom wmProtocols;
    Atom wmDeleteWindow;
    Atom netWmName;
    Atom utf8String;
    Atom netWmPid;
    GC imageGc;
    std::unique_ptr<MenuPainter> painter;
    WakePipe wake;

    mutable std::mutex mutex;
    std::map<HWND, std::shared_ptr<WindowRecord>> windows;  // guarded by mutex
    std::vector<Window> doomed;                             // guarded: X windows still to destroy
    bool wakePending = false;                               // guarded
    bool stopping = false;                                  // guarded

    // The open pop-up; driver thread only.
    struct Popup {
        HWND owner = nullptr;
        Window xid = 0;
        int entry = -1;
        SIZE size{};
    } popup;

    std::thread thread;
};

std::unique_ptr<X11Driver> X11Driver::Open(const char* displayName)
{
    static const Status threads = XInitThreads();
    if (threads == 0) {
        return nullptr;
    }
    DisplayPtr display(XOpenDisplay(displayName));
    if (!display || !HasBgrxVisual(display.get(), DefaultScreen(display.get()))) {
        return nullptr;
    }
    XSetErrorHandler(IgnoreXError);
    auto state = std::make_unique<State>(std::move(display));
    if (!state->wake.Ok()) {
        return nullptr;
    }
    State* running = state.get();
    state->thread = std::thread([running] { running->Loop(); });
    return std::unique_ptr<X11Driver>(new X11Driver(std::move(state)));
}

X11Driver::X11Driver(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11Driver::~X11Driver()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->wake.Wake();
    }
    state_->thread.join();
}

SIZE X11Driver::ScreenSize() const { return state_->screenSize; }

void X11Driver::WindowCreated(HWND window)
{
    std::lock_guard lock(state_->mutex);
    state_->windows[window] = std::make_shared<WindowRecord>();
    state_->WakeLocked();
}

void X11Driver::WindowShown(HWND window, bool visible, bool minimized)
{
    std::lock_guard lock(state_->mutex);
    if (auto record = state_->Find(window)) {
        record->visible = visible;
        record->minimized = minimized;
        record->shownChanged = true;
        state_->WakeLocked();
    }
}

void X11Driver::WindowPlaced(HWND window, const RECT& frame, const RECT& client)
{
    std::lock_guard lock(state_->mutex);
    if (auto record = state_->Find(window)) {
        record->frame = frame;
        record->client = client;
        record->placed = true;
        record->placementChanged = true;
        state_->WakeLocked();
    }
}

void X11Driver::TitleChanged(HWND window, const std::string& title)
{
    std::lock_guard lock(state_->mutex);
    if (auto record = state_->Find(window)) {
        record->title = title;
        record->titleChanged = true;
        state_->WakeLocked();
    }
}

void X11Driver::MenuBarChanged(HWND window, const Menu& bar)
{
    std::vector<MenuEntry> view = ViewOfMenu(bar);
    std::lock_guard lock(state_->mutex);
    if (auto record = state_->Find(window)) {
        state_->painter->LayOutBar(view);  // font metrics only: no request to the server
        record->bar = std::move(view);
        if (!record->hasMenu) {
            record->hasMenu = true;
            record->placementChanged = true;
        }
        record->barChanged = true;
        state_->WakeLocked();
    }
}

void X11Driver::SurfaceChanged(HWND window, const Surface& surface, POINT origin)
{
    std::lock_guard lock(state_->mutex);
    if (auto record = state_->Find(window)) {
        // Reuses the storage of the frame before last while the size stays the same.
        record->incoming.width = surface.width;
        record->incoming.height = surface.height;
        record->incoming.pixels.assign(surface.pixels.begin(), surface.pixels.end());
        record->incomingOrigin = origin;
        // A frame already waiting means the driver thread knows when to present; this one
        // simply replaces it.
        if (!record->frameWaiting) {
            record->frameWaiting = true;
            state_->WakeLocked();
        }
    }
}

void X11Driver::WindowDestroyed(HWND window)
{
    std::lock_guard lock(state_->mutex);
    auto found = state_->windows.find(window);
    if (found == state_->windows.end()) {
        return;
    }
    if (found->second->xid != 0) {
        state_->doomed.push_back(found->second->xid);
    }
    state_->windows.erase(found);
    state_->WakeLocked();
}

std::optional<RECT> X11Driver::MenuBarEntryRect(HWND window, int position) const
{
    std::lock_guard lock(state_->mutex);
    auto record = state_->Find(window);
    if (!record || position < 0 || position >= static_cast<int>(record->bar.size())) {
        return std::nullopt;
    }
    return record->bar[static_cast<std::size_t>(position)].rect;
}

std::optional<RECT> X11Driver::PopupEntryRect(HWND window, int barPosition, int position) const
{
    std::lock_guard lock(state_->mutex);
    auto record = state_->Find(window);
    if (!record || barPosition < 0 || barPosition >= static_cast<int>(record->bar.size())) {
        return std::nullopt;
    }
    const std::vector<MenuEntry>& items = record->bar[static_cast<std::size_t>(barPosition)].popup;
    if (position < 0 || position >= static_cast<int>(items.size())) {
        return std::nullopt;
    }
    return items[static_cast<std::size_t>(position)].rect;
}

// ---- The driver thread ----

void X11Driver::State::Loop()
{
    Display* d = display.get();
    const int connection = ConnectionNumber(d);
    std::vector<Presentation> frames;
    std::vector<Report> reports;
    auto nextPresent = std::chrono::steady_clock::now();
    for (;;) {
        frames.clear();
        const auto now = std::chrono::steady_clock::now();
        bool framesWaiting = false;
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
            wakePending = false;
            framesWaiting = ApplyLocked(frames, now >= nextPresent);
        }
        if (!frames.empty()) {
            nextPresent = now + kPresentInterval;
        }
        for (const Presentation& frame : frames) {
            Present(frame);
        }
        // XPending flushes what was asked for and reads what the server sent; once it says
        // nothing is queued, poll() sees everything that comes later.
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            Handle(event, reports);
        }
        for (const Report& report : reports) {
            Send(report);
        }
        reports.clear();
        int timeout = -1;
        if (framesWaiting) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextPresent - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
        }
        pollfd fds[2] = {{connection, POLLIN, 0}, {wake.ReadEnd(), POLLIN, 0}};
        poll(fds, 2, timeout);
        wake.Drain();
    }
}

bool X11Driver::State::ApplyLocked(std::vector<Presentation>& frames, bool present)
{
    bool framesWaiting = false;
    Display* d = display.get();
    for (const Window xid : doomed) {
        if (popup.xid != 0 && windows.find(popup.owner) == windows.end()) {
            ClosePopupLocked();
        }
        XDestroyWindow(d, xid);
    }
    doomed.clear();

    for (const auto& [handle, shared] : windows) {
        WindowRecord& record = *shared;
        if (record.xid == 0) {
            CreateLocked(record);
        }
        if (record.placementChanged) {
            record.placementChanged = false;
            const RECT& c = record.client;
            // A minimized window's place is the icon's, which the window manager shows.
            const bool iconPlace = record.frame.left == kMinimizedPosition;
            if (record.placed && !iconPlace) {
                const Geometry wanted{c.left, c.top - record.Strip(), std::max(1, static_cast<int>(c.right - c.left)),
                                      std::max(1, static_cast<int>(c.bottom - c.top) + record.Strip())};
                if (!(wanted == record.requested)) {
                    record.lastResizeSerial = NextRequest(d);
                    XMoveResizeWindow(d, record.xid, wanted.x, wanted.y, static_cast<unsigned>(wanted.width),
                                      static_cast<unsigned>(wanted.height));
                    record.requested = wanted;
                    XSizeHints hints{};
                    hints.flags = PPosition | PSize;
                    hints.x = wanted.x;
                    hints.y = wanted.y;
                    hints.width = wanted.width;
                    hints.height = wanted.height;
                    XSetWMNormalHints(d, record.xid, &hints);
                }
            }
        }
        if (record.titleChanged) {
            record.titleChanged = false;
            XStoreName(d, record.xid, record.title.c_str());
            const std::string utf8 = AnsiToUtf8(record.title);
            XChangeProperty(d, record.xid, netWmName, utf8String, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
        }
        ApplyVisibilityLocked(record);
        if (record.barChanged) {
            record.barChanged = false;
            DrawBarLocked(record);
            if (popup.owner == handle && popup.xid != 0) {
                const int entry = popup.entry;
                ClosePopupLocked();
                if (entry < static_cast<int>(record.bar.size()) && record.bar[entry].opensPopup) {
                    OpenPopupLocked(handle, record, entry);
                }
            }
        }
        if (record.frameWaiting && !present) {
            framesWaiting = true;
        } else if (record.frameWaiting) {
            record.frameWaiting = false;
            std::swap(record.incoming, record.presented);
            record.presentedOrigin = record.incomingOrigin;
            frames.push_back(Presentation{shared, record.xid, record.Strip()});
        }
    }
    return framesWaiting;
}

void X11Driver::State::CreateLocked(WindowRecord& record)
{
    Display* d = display.get();
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask =
        ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    record.xid = XCreateWindow(d, root, 0, 0, 1, 1, 0, DefaultDepth(d, screen), InputOutput, visual,
                               CWBackPixel | CWBitGravity | CWEventMask, &attributes);
    record.requested = Geometry{};
    Atom protocols[] = {wmDeleteWindow};
    XSetWMProtocols(d, record.xid, protocols, 1);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(d, record.xid, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(d, record.xid, &wmHints);
}

void X11Driver::State::ApplyVisibilityLocked(WindowRecord& record)
{
    // Only what the core changed: the X side may be ahead of it (iconified by the window
    // manager, the report on its way), and must not be put back meanwhile.
    if (!record.shownChanged) {
        return;
    }
    record.shownChanged = false;
    Display* d = display.get();
    if (!record.visible) {
        if (record.mapped) {
            record.mapped = false;
            record.iconic = false;
            ++record.ownUnmaps;
            XWithdrawWindow(d, record.xid, screen);
        }
        return;
    }
    if (!record.mapped) {
        record.mapped = true;
        XMapWindow(d, record.xid);
    }
    if (record.minimized && !record.iconic) {
        record.iconic = true;
        XIconifyWindow(d, record.xid, screen);
    } else if (!record.minimized && record.iconic) {
        record.iconic = false;
        XMapRaised(d, record.xid);
    }
}

void X11Driver::State::Present(const Presentation& frame)
{
    Surface& pixels = frame.record->presented;
    if (pixels.width <= 0 || pixels.height <= 0 || frame.xid == 0) {
        return;
    }
    XImage image{};
    image.width = pixels.width;
    image.height = pixels.height;
    image.xoffset = 0;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(pixels.pixels.data());
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = 24;
    image.bytes_per_line = pixels.width * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0x00FF00;
    image.blue_mask = 0x0000FF;
    if (XInitImage(&image) == 0) {
        return;
    }
    const POINT origin = frame.record->presentedOrigin;
    XPutImage(display.get(), frame.xid, imageGc, &image, 0, 0, origin.x, frame.strip + origin.y,
              static_cast<unsigned>(pixels.width), static_cast<unsigned>(pixels.height));
}

HWND X11Driver::State::HandleOfLocked(Window xid) const
{
    for (const auto& [handle, record] : windows) {
        if (record->xid == xid) {
            return handle;
        }
    }
    return nullptr;
}

void X11Driver::State::Handle(const XEvent& event, std::vector<Report>& reports)
{
    std::unique_lock lock(mutex);
    if (event.type == ButtonPress || event.type == ButtonRelease) {
        HandleButtonLocked(event, reports);
        return;
    }
    if (popup.xid != 0 && event.xany.window == popup.xid) {
        if (event.type == Expose && event.xexpose.count == 0) {
            auto owner = Find(popup.owner);
            if (owner && popup.entry < static_cast<int>(owner->bar.size())) {
                painter->DrawPopup(popup.xid, popup.size, owner->bar[static_cast<std::size_t>(popup.entry)].popup);
            }
        }
        return;
    }
    const HWND handle = HandleOfLocked(event.xany.window);
    const std::shared_ptr<WindowRecord> record = Find(handle);
    if (!record) {
        return;
    }
    switch (event.type) {
    case ClientMessage:
        if (event.xclient.message_type == wmProtocols && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow) {
            reports.push_back(Report{Report::Kind::Close, handle});
        }
        break;
    case ConfigureNotify: {
        const XConfigureEvent& configure = event.xconfigure;
        // Events from before our own last resize show a size the core has replaced since.
        if (configure.serial < record->lastResizeSerial || !record->placed) {
            break;
        }
        if (configure.width != record->requested.width || configure.height != record->requested.height) {
            record->requested.width = configure.width;
            record->requested.height = configure.height;
            const int strip = record->Strip();
            reports.push_back(Report{Report::Kind::FrameDragged, handle, configure.width + 2 * kFrameSize,
                                     configure.height - strip + 2 * kFrameSize + kCaptionHeight + strip});
        }
        break;
    }
    case MapNotify:
        if (record->iconic) {
            record->iconic = false;
            reports.push_back(Report{Report::Kind::Restore, handle});
        }
        break;
    case UnmapNotify:
        if (event.xunmap.send_event) {
            break;
        }
        if (record->ownUnmaps > 0) {
            --record->ownUnmaps;
        } else if (!record->iconic) {
            record->iconic = true;
            reports.push_back(Report{Report::Kind::Minimize, handle});
        }
        break;
    case KeyPress: {
        XKeyEvent key = event.xkey;
        const UINT virtualKey = VirtualKeyOfKeysym(XLookupKeysym(&key, 0));
        if (popup.xid != 0 && virtualKey == VK_ESCAPE) {
            ClosePopupLocked();  // Escape closes an open menu and does nothing else
        } else if (virtualKey != 0) {
            reports.push_back(Report{Report::Kind::Key, handle, static_cast<int>(virtualKey), 0,
                                     (key.state & Mod1Mask) != 0});
        }
        break;
    }
    case Expose:
        if (event.xexpose.count == 0) {
            DrawBarLocked(*record);
            const Presentation frame{record, record->xid, record->Strip()};
            lock.unlock();
            Present(frame);
        }
        break;
    default: break;
    }
}

void X11Driver::State::HandleButtonLocked(const XEvent& event, std::vector<Report>& reports)
{
    const XButtonEvent& button = event.xbutton;
    if (button.button != Button1) {
        return;
    }
    if (popup.xid != 0) {
        // The pop-up holds the pointer grab, so every click comes here, in its coordinates.
        const std::shared_ptr<WindowRecord> owner = Find(popup.owner);
        if (!owner || popup.entry >= static_cast<int>(owner->bar.size())) {
            ClosePopupLocked();
            return;
        }
        const bool inside = button.window == popup.xid && button.x >= 0 && button.y >= 0 &&
                            button.x < popup.size.cx && button.y < popup.size.cy;
        if (event.type == ButtonRelease) {
            if (!inside) {
                return;
            }
            const std::vector<MenuEntry>& items = owner->bar[static_cast<std::size_t>(popup.entry)].popup;
            const int chosen = EntryAt(items, button.x, button.y);
            if (chosen >= 0 && !items[chosen].separator && !items[chosen].opensPopup) {
                const HWND handle = popup.owner;
                const UINT id = items[chosen].id;
                ClosePopupLocked();
                reports.push_back(Report{Report::Kind::MenuItem, handle, static_cast<int>(id)});
            }
            return;
        }
        if (inside) {
            return;
        }
        // A press outside closes the menu; on another pop-up entry of the bar it opens that one.
        const int previous = popup.entry;
        const HWND handle = popup.owner;
        ClosePopupLocked();
        int x = 0;
        int y = 0;
        Window child = 0;
        if (XTranslateCoordinates(display.get(), root, owner->xid, button.x_root, button.y_root, &x, &y, &child) &&
            y >= 0 && y < owner->Strip()) {
            const int entry = EntryAt(owner->bar, x, y);
            if (entry >= 0 && entry != previous && owner->bar[entry].opensPopup) {
                OpenPopupLocked(handle, *owner, entry);
            }
        }
        return;
    }
    if (event.type != ButtonPress) {
        return;
    }
    const HWND handle = HandleOfLocked(button.window);
    const std::shared_ptr<WindowRecord> record = Find(handle);
    if (!record || button.y >= record->Strip()) {
        return;
    }
    const int entry = EntryAt(record->bar, button.x, button.y);
    if (entry < 0) {
        return;
    }
    if (record->bar[entry].opensPopup) {
        OpenPopupLocked(handle, *record, entry);
    } else {
        reports.push_back(Report{Report::Kind::MenuItem, handle, static_cast<int>(record->bar[entry].id)});
    }
}

void X11Driver::State::OpenPopupLocked(HWND owner, WindowRecord& record, int entry)
{
    Display* d = display.get();
    MenuEntry& opened = record.bar[static_cast<std::size_t>(entry)];
    const SIZE size = painter->LayOutPopup(opened.popup);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(d, record.xid, root, opened.rect.left, kMenuBarHeight, &x, &y, &child);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixel = 0xC0C0C0;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
    const Window xid = XCreateWindow(d, root, x, y, static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy), 0,
                                     DefaultDepth(d, screen), InputOutput, visual,
                                     CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(d, xid);
    XGrabPointer(d, xid, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None, None,
                 CurrentTime);
    popup = Popup{owner, xid, entry, size};
    DrawBarLocked(record);
}

void X11Driver::State::ClosePopupLocked()
{
    if (popup.xid == 0) {
        return;
    }
    Display* d = display.get();
    XUngrabPointer(d, CurrentTime);
    XDestroyWindow(d, popup.xid);
    const HWND owner = popup.owner;
    popup = Popup{};
    if (auto record = Find(owner)) {
        DrawBarLocked(*record);
    }
}

void X11Driver::State::DrawBarLocked(const WindowRecord& record)
{
    if (!record.hasMenu || !record.mapped || record.xid == 0) {
        return;
    }
    const bool open = popup.xid != 0 && HandleOfLocked(record.xid) == popup.owner;
    painter->DrawBar(record.xid, record.requested.width, record.bar, open ? popup.entry : -1);
}

}  // namespace winlayer
