// The core's side of the Wayland driver: opening it, and the driver operations, which only
// record the core's requests for the driver thread (driver_loop.cpp).
#include "drivers/wayland/wayland_driver.h"

#include <new>
#include <string>
#include <system_error>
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
    // A process or memory limit may leave no room for the driver's thread: it is not opened
    // then, and says why.
    try {
        auto state = std::make_unique<State>(std::move(connection), std::move(painter));
        if (!state->core.wake.Ok()) {
            whyNot = "cannot make the Wayland driver's wake-up event";
            return nullptr;
        }
        State* running = state.get();
        state->thread = DriverThread("the Wayland driver cannot go on", [running] { running->Loop(); });
        return std::unique_ptr<WaylandDriver>(new WaylandDriver(std::move(state)));
    } catch (const std::system_error& error) {
        whyNot = std::string("the Wayland driver's thread cannot start (") + error.what() + ")";
    } catch (const std::bad_alloc&) {
        whyNot = "there is no memory for the Wayland driver";
    }
    return nullptr;
}

WaylandDriver::WaylandDriver(std::unique_ptr<State> state) : state_(std::move(state)) {}

WaylandDriver::~WaylandDriver()
{
    state_->core.Stop();
    state_->thread.Join();
}

void WaylandDriver::ProcessEnding()
{
    state_->core.Stop();
    state_->thread.WaitForEnd();
}

SIZE WaylandDriver::ScreenSize() const
{
    // The outputs are the driver thread's; their sizes are taken before it starts. A client
    // is not told where its window is, so the first output stands for the screen.
    return state_->screenSize;
}

void WaylandDriver::WindowCreated(HWND window, const std::shared_ptr<FrameMailbox>& frames)
{
    state_->core.AddWindow(window, frames);
}

void WaylandDriver::WindowPlaced(HWND window, const Placement& placement)
{
    state_->core.Request(window, [&](WindowRequests& wanted) { wanted.look.Place(placement); });
}

void WaylandDriver::TitleChanged(HWND window, const std::string& title)
{
    state_->core.Request(window, [&](WindowRequests& wanted) { wanted.look.SetTitle(title); });
}

void WaylandDriver::MenuBarChanged(HWND window, const Menu& bar)
{
    PixelMenuBar view = ShownMenuOf<PixelRect>(bar);
    state_->painter->LayOutBar(view);  // the font's measures only
    state_->core.Request(window, [&](WindowRequests& wanted) { wanted.look.SetBar(std::move(view)); });
}

void WaylandDriver::MenuTrackingChanged(HWND window, const MenuTracking& tracking)
{
    state_->core.Request(window, [&](WindowRequests& wanted) { wanted.look.Track(tracking); });
}

void WaylandDriver::FrameReady(HWND window) { state_->core.NoteFrame(window); }

void WaylandDriver::WindowDestroyed(HWND window) { state_->core.RemoveWindow(window); }

}  // namespace winlayer
