// The core's side of the Wayland driver: opening it, and the driver operations, which only
// record the core's requests for the driver thread (driver_loop.cpp).
#include "drivers/wayland/wayland_driver.h"

#include <utility>

#include "drivers/wayland/driver_state.h"

namespace winlayer {

WaylandDriver::State::State(std::unique_ptr<WaylandConnection> opened, std::unique_ptr<PixelMenuPainter> menuPainter)
    : connection(std::move(opened)), painter(std::move(menuPainter))
{
    if (!connection->outputs.empty()) {
        const WaylandOutput& first = *connection->outputs.front();
        if (first.modeWidth > 0 && first.modeHeight > 0) {
            screenSize = SIZE{first.modeWidth / first.scale, first.modeHeight / first.scale};
        }
    }
}

void WaylandDriver::State::WakeLocked()
{
    if (!wakePending) {
        wakePending = true;
        wake.Wake();
    }
}

WaylandRequests* WaylandDriver::State::FindRequestsLocked(HWND window)
{
    auto found = requests.find(window);
    return found == requests.end() ? nullptr : &found->second;
}

std::unique_ptr<WaylandDriver> WaylandDriver::Open(std::string& whyNot)
{
    std::unique_ptr<WaylandConnection> connection = WaylandConnection::Open(whyNot);
    if (!connection) {
        return nullptr;
    }
    std::unique_ptr<PixelMenuPainter> painter = PixelMenuPainter::Open(whyNot);
    if (!painter) {
        return nullptr;
    }
    auto state = std::make_unique<State>(std::move(connection), std::move(painter));
    if (!state->wake.Ok()) {
        whyNot = "cannot make the Wayland driver's wake-up event";
        return nullptr;
    }
    State* running = state.get();
    state->thread = std::thread([running] { running->Loop(); });
    return std::unique_ptr<WaylandDriver>(new WaylandDriver(std::move(state)));
}

WaylandDriver::WaylandDriver(std::unique_ptr<State> state) : state_(std::move(state)) {}

WaylandDriver::~WaylandDriver()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->wake.Wake();
    }
    state_->thread.join();
}

SIZE WaylandDriver::ScreenSize() const
{
    // The outputs are the driver thread's; their sizes are taken before it starts. A client
    // is not told where its window is, so the first output stands for the screen.
    return state_->screenSize;
}

void WaylandDriver::WindowCreated(HWND window)
{
    std::lock_guard lock(state_->mutex);
    state_->requests[window] = WaylandRequests{};
    state_->WakeLocked();
}

void WaylandDriver::WindowShown(HWND window, bool visible, bool minimized)
{
    std::lock_guard lock(state_->mutex);
    if (WaylandRequests* wanted = state_->FindRequestsLocked(window)) {
        wanted->look.visible = visible;
        wanted->look.minimized = minimized;
        wanted->changed.shown = true;
        state_->WakeLocked();
    }
}

void WaylandDriver::WindowPlaced(HWND window, const RECT&, const RECT& client)
{
    std::lock_guard lock(state_->mutex);
    if (WaylandRequests* wanted = state_->FindRequestsLocked(window)) {
        wanted->look.client = SIZE{client.right - client.left, client.bottom - client.top};
        wanted->look.placed = true;
        wanted->changed.placement = true;
        state_->WakeLocked();
    }
}

void WaylandDriver::TitleChanged(HWND window, const std::string& title)
{
    std::lock_guard lock(state_->mutex);
    if (WaylandRequests* wanted = state_->FindRequestsLocked(window)) {
        wanted->look.title = title;
        wanted->changed.title = true;
        state_->WakeLocked();
    }
}

void WaylandDriver::MenuBarChanged(HWND window, const Menu& bar)
{
    std::vector<MenuEntry> view = ShownMenuOf<PixelRect>(bar);
    state_->painter->LayOutBar(view);  // the font's measures only
    std::lock_guard lock(state_->mutex);
    if (WaylandRequests* wanted = state_->FindRequestsLocked(window)) {
        wanted->look.bar = std::move(view);
        wanted->look.hasMenu = true;
        wanted->changed.bar = true;
        state_->WakeLocked();
    }
}

void WaylandDriver::MenuTrackingChanged(HWND window, const MenuTracking& tracking)
{
    std::lock_guard lock(state_->mutex);
    if (WaylandRequests* wanted = state_->FindRequestsLocked(window)) {
        wanted->look.menu = tracking;
        wanted->changed.menu = true;
        state_->WakeLocked();
    }
}

void WaylandDriver::SurfaceChanged(HWND window, const Surface& surface, POINT origin)
{
    // Only noted: the driver thread copies the frame when the compositor asks for one.
    std::lock_guard lock(state_->mutex);
    if (WaylandRequests* wanted = state_->FindRequestsLocked(window)) {
        surface.KeepPresented();
        wanted->surface = &surface;
        wanted->frameOrigin = origin;
        if (!wanted->hasFrameWaiting) {
            wanted->hasFrameWaiting = true;
            state_->WakeLocked();
        }
    }
}

void WaylandDriver::WindowDestroyed(HWND window)
{
    std::lock_guard lock(state_->mutex);
    if (state_->requests.erase(window) != 0) {
        state_->destroyed.push_back(window);
        state_->WakeLocked();
    }
}

}  // namespace winlayer
