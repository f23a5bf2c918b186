// The core's side of the X11 driver: opening it, and the driver operations, which only record
// the core's requests for the driver's thread (event_loop.cpp).
#include "drivers/x11/x11_driver.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "drivers/core_requests.h"
#include "drivers/driver_thread.h"
#include "drivers/quoted_text.h"
#include "drivers/x11/event_loop.h"
#include "drivers/x11/x_connection.h"

namespace winlayer {
namespace {

// WINLAYER_X11_NO_SHM set to anything but "" or "0" turns shared memory off.
bool SharedMemoryWanted()
{
    const char* off = std::getenv("WINLAYER_X11_NO_SHM");
    return off == nullptr || std::strcmp(off, "") == 0 || std::strcmp(off, "0") == 0;
}

}  // namespace

struct X11Driver::State {
    State(DisplayPtr display, const PixelFormat& format) : connection(std::move(display), format, SharedMemoryWanted())
    {
    }

    XConnection connection;  // first: it outlives the X windows the loop destroys
    CoreRequests core;
    EventLoop loop{connection, core};
    DriverThread thread;  // last: it goes first, while what it uses is still there
};

std::unique_ptr<X11Driver> X11Driver::Open(const char* displayName, std::string* whyNot)
{
    std::string ignored;
    std::string& why = whyNot != nullptr ? *whyNot : ignored;
    static const Status threads = XInitThreads();
    if (threads == 0) {
        why = "Xlib cannot be used from several threads";
        return nullptr;
    }
    DisplayPtr display(XOpenDisplay(displayName));
    if (!display) {
        // Named as Xlib took it, so that a user sees at once whether it is the display meant.
        why = "cannot open the X display " + QuotedForMessage(XDisplayName(displayName));
        return nullptr;
    }
    const std::optional<PixelFormat> format = PixelFormat::OfScreen(display.get(), DefaultScreen(display.get()), &why);
    if (!format) {
        return nullptr;
    }
    InstallErrorCounter();
    // A process or memory limit may leave no room for the driver (a thread, the menu's font):
    // it is not opened then, and says why.
    try {
        auto state = std::make_unique<State>(std::move(display), *format);
        if (!state->core.wake.Ok()) {
            why = "cannot make the X11 driver's wake-up event";
            return nullptr;
        }
        EventLoop* loop = &state->loop;
        state->thread = DriverThread("the X11 driver cannot go on", [loop] { loop->Run(); });
        return std::unique_ptr<X11Driver>(new X11Driver(std::move(state)));
    } catch (const std::system_error& error) {
        why = std::string("the X11 driver's thread cannot start (") + error.what() + ")";
    } catch (const std::bad_alloc&) {
        why = "there is no memory for the X11 driver";
    }
    return nullptr;
}

X11Driver::X11Driver(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11Driver::~X11Driver()
{
    state_->core.Stop();
    state_->thread.Join();
}

void X11Driver::ProcessEnding()
{
    state_->core.Stop();
    state_->thread.WaitForEnd();
}

SIZE X11Driver::ScreenSize() const { return state_->connection.screenSize; }

void X11Driver::WindowCreated(HWND window, const std::shared_ptr<FrameMailbox>& frames)
{
    state_->core.AddWindow(window, frames);
}

void X11Driver::WindowPlaced(HWND window, const Placement& placement)
{
    state_->core.Request(window, [&](WindowRequests& wanted) { wanted.look.Place(placement); });
}

void X11Driver::TitleChanged(HWND window, const std::string& title)
{
    state_->core.Request(window, [&](WindowRequests& wanted) { wanted.look.SetTitle(title); });
}

void X11Driver::MenuBarChanged(HWND window, const Menu& bar)
{
    PixelMenuBar view = ShownMenuOf<PixelRect>(bar);
    state_->connection.painter->LayOutBar(view);  // font metrics only: no request to the server
    state_->core.Request(window, [&](WindowRequests& wanted) { wanted.look.SetBar(std::move(view)); });
}

void X11Driver::MenuTrackingChanged(HWND window, const MenuTracking& tracking)
{
    state_->core.Request(window, [&](WindowRequests& wanted) { wanted.look.Track(tracking); });
}

void X11Driver::FrameReady(HWND window) { state_->core.NoteFrame(window); }

void X11Driver::WindowDestroyed(HWND window) { state_->core.RemoveWindow(window); }

bool X11Driver::PresentsThroughSharedMemory() const { return state_->connection.sharedMemory.Usable(); }

}  // namespace winlayer
