// A display on a Wayland compositor: one xdg-shell toplevel per Win32 window, its title the
// caption and its app id "plasma" (the desktop file's name), framed by the compositor where it
// offers server-side decorations (xdg-decoration) and by libdecor otherwise. The driver draws
// the menu bar in the window's surface, above the client area, and the pop-up as an xdg_popup
// under its bar entry; keys come through wl_keyboard and xkbcommon, the pointer through
// wl_pointer. Each window is drawn at its output's scale (wl_output, or wp_fractional_scale_v1
// with a viewport where the compositor offers it), in device pixels.
//
// The core's operations only record what to show, under the driver's mutex, and wake the
// driver's thread; that thread alone talks to the compositor, never holding the mutex while it
// does. A window gets a new buffer (wl_shm, in memfd memory) only when the compositor asks for
// one (a wl_surface.frame callback): so a hidden or minimised window is sent nothing while
// the program goes on drawing, and no more frames are sent than the compositor shows.
//
// What a Wayland client cannot do, it does not pretend to: it cannot place its window (the
// compositor does), so no position is ever reported, and it is not told that it has been
// minimised. The connection lost ends the program with one line and exit code 1.
#pragma once

#include <memory>
#include <string>

#include "user32/driver.h"

namespace winlayer {

class WaylandDriver : public Driver {
public:
    // A driver on the compositor WAYLAND_DISPLAY (or WAYLAND_SOCKET) names, or null with the
    // reason in `whyNot` (a phrase that fits after "but") when there is none, it cannot be
    // reached, or it offers no xdg_wm_base or wl_shm.
    static std::unique_ptr<WaylandDriver> Open(std::string& whyNot);
    ~WaylandDriver() override;
    WaylandDriver(const WaylandDriver&) = delete;
    WaylandDriver& operator=(const WaylandDriver&) = delete;

    SIZE ScreenSize() const override;
    void WindowCreated(HWND window, const std::shared_ptr<FrameMailbox>& frames) override;
    void WindowPlaced(HWND window, const Placement& placement) override;
    void TitleChanged(HWND window, const std::string& title) override;
    void MenuBarChanged(HWND window, const Menu& bar) override;
    void MenuTrackingChanged(HWND window, const MenuTracking& tracking) override;
    void FrameReady(HWND window) override;
    void WindowDestroyed(HWND window) override;
    void ProcessEnding() override;

    struct State;

private:
    explicit WaylandDriver(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace winlayer
