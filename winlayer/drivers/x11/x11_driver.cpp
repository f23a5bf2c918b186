// The core's side of the X11 driver: opening it, and the driver operations, which only record
// the core's requests for the driver thread (driver_loop.cpp).
#include "drivers/x11/x11_driver.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "drivers/x11/driver_state.h"
#include "drivers/x11/refresh_rate.h"

namespace winlayer {
namespace {

// WINLAYER_X11_NO_SHM set to anything but "" or "0" turns shared memory off.
bool SharedMemoryWanted()
{
    const char* off = std::getenv("WINLAYER_X11_NO_SHM");
    return off == nullptr || std::strcmp(off, "") == 0 || std::strcmp(off, "0") == 0;
}

}  // namespace

X11Driver::State::State(DisplayPtr opened, const PixelFormat& screenFormat, bool sharedMemoryWanted)
    : display(std::move(opened)),
      screen(DefaultScreen(display.get())),
      root(RootWindow(display.get(), screen)),
      visual(DefaultVisual(display.get(), screen)),
      format(screenFormat),
      screenSize{DisplayWidth(display.get(), screen), DisplayHeight(display.get(), screen)},
      presentInterval(RefreshInterval(display.get(), root)),
      atoms(display.get()),
      wmSelection(XInternAtom(display.get(), ("WM_S" + std::to_string(screen)).c_str(), False)),
      imageGc(XCreateGC(display.get(), root, 0, nullptr)),
      painter(std::make_unique<MenuPainter>(display.get(), screen, visual, format)),
      sharedMemory(display.get(), sharedMemoryWanted)
{
}

X11Driver::State::~State()
{
    Display* d = display.get();
    ClosePopup();
    for (auto& [handle, window] : windows) {
        DestroyXWindow(handle, window);
    }
    painter.reset();
    XFreeGC(d, imageGc);
    XSync(d, False);
}

void X11Driver::State::Stop()
{
    std::lock_guard lock(mutex);
    stopping = true;
    wake.Wake();
}

void X11Driver::State::WakeLocked()
{
    if (!wakePending) {
        wakePending = true;
        wake.Wake();
    }
}

WindowRequests* X11Driver::State::FindRequestsLocked(HWND window)
{
    auto found = requests.find(window);
    return found == requests.end() ? nullptr : &found->second;
}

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
        why = "cannot open the X display";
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
        auto state = std::make_unique<State>(std::move(display), *format, SharedMemoryWanted());
        if (!state->wake.Ok()) {
            why = "cannot make the X11 driver's wake-up event";
            return nullptr;
        }
        State* running = state.get();
        state->thread = DriverThread("the X11 driver cannot go on", [running] { running->Loop(); });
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
    state_->Stop();
    state_->thread.Join();
}

void X11Driver::ProcessEnding()
{
    state_->Stop();
    state_->thread.WaitForEnd();
}

SIZE X11Driver::ScreenSize() const { return state_->screenSize; }

void X11Driver::WindowCreated(HWND window, const std::shared_ptr<FrameMailbox>& frames)
{
    std::lock_guard lock(state_->mutex);
    state_->requests[window] = WindowRequests{};
    state_->requests[window].frames = frames;
    state_->WakeLocked();
}

void X11Driver::WindowShown(HWND window, bool visible, bool minimized)
{
    std::lock_guard lock(state_->mutex);
    if (WindowRequests* wanted = state_->FindRequestsLocked(window)) {
        wanted->look.visible = visible;
        wanted->look.minimized = minimized;
        wanted->changed.shown = true;
        state_->WakeLocked();
    }
}

void X11Driver::WindowPlaced(HWND window, const RECT& frame, const RECT& client)
{
    std::lock_guard lock(state_->mutex);
    if (WindowRequests* wanted = state_->FindRequestsLocked(window)) {
        wanted->look.frame = frame;
        wanted->look.client = client;
        wanted->look.placed = true;
        wanted->changed.placement = true;
        state_->WakeLocked();
    }
}

void X11Driver::TitleChanged(HWND window, const std::string& title)
{
    std::lock_guard lock(state_->mutex);
    if (WindowRequests* wanted = state_->FindRequestsLocked(window)) {
        wanted->look.title = title;
        wanted->changed.title = true;
        state_->WakeLocked();
    }
}

void X11Driver::MenuBarChanged(HWND window, const Menu& bar)
{
    std::vector<MenuEntry> view = ShownMenuOf<PixelRect>(bar);
    state_->painter->LayOutBar(view);  // font metrics only: no request to the server
    std::lock_guard lock(state_->mutex);
    if (WindowRequests* wanted = state_->FindRequestsLocked(window)) {
        wanted->look.bar = std::move(view);
        wanted->look.hasMenu = true;
        wanted->changed.bar = true;
        state_->WakeLocked();
    }
}

void X11Driver::MenuTrackingChanged(HWND window, const MenuTracking& tracking)
{
    std::lock_guard lock(state_->mutex);
    if (WindowRequests* wanted = state_->FindRequestsLocked(window)) {
        wanted->look.menu = tracking;
        wanted->changed.menu = true;
        state_->WakeLocked();
    }
}

void X11Driver::FrameReady(HWND window)
{
    // Only noted: the driver thread takes the newest frame when it can show it (TakeFrames).
    std::lock_guard lock(state_->mutex);
    if (WindowRequests* wanted = state_->FindRequestsLocked(window)) {
        // A frame already waiting means the driver thread knows it has one to show; this one
        // simply replaces it.
        if (!wanted->hasFrameWaiting) {
            wanted->hasFrameWaiting = true;
            state_->WakeLocked();
        }
    }
}

void X11Driver::WindowDestroyed(HWND window)
{
    std::lock_guard lock(state_->mutex);
    if (state_->requests.erase(window) != 0) {
        state_->destroyed.push_back(window);
        state_->WakeLocked();
    }
}

bool X11Driver::PresentsThroughSharedMemory() const { return state_->sharedMemory.Usable(); }

}  // namespace winlayer
