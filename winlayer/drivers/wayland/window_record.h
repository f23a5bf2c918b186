// A window as the Wayland driver's thread keeps it: what it has taken of the core's look
// (drivers/core_requests.h), and the surface that shows it.
#pragma once

#include <libdecor.h>
#include <wayland-client.h>

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "drivers/menu_layout.h"
#include "drivers/window_look.h"
#include "drivers/wayland/connection.h"
#include "drivers/wayland/shm_buffer.h"
#include "drivers/wayland/wayland_driver.h"
#include "user32/driver.h"

namespace winlayer {

// What the compositor's last configure asked for: a size (0: the client's choice) and states.
struct Configure {
    int width = 0;
    int height = 0;
    bool maximized = false;
    bool fullscreen = false;
    bool activated = false;
};

// The surface of a Win32 window and its role: an xdg_toplevel of the driver's own, or one that
// libdecor frames.
struct WaylandWindow {
    WaylandDriver::State* driver = nullptr;  // for the compositor's events on the window
    HWND handle = nullptr;
    WindowLook<PixelMenuBar> look;  // taken from the core's requests
    LookVersions seen;
    LookChanges toApply;            // still to be carried out
    // The size the window is drawn at: the core's placement, unless it answers a report older
    // than the last (the last one's answer is on its way).
    SIZE drawn{};
    input::ReportSerial lastReport = 0;  // the driver's last report of the client area

    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;      // the driver's own toplevel, or null with libdecor
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    libdecor_frame* frame = nullptr;        // libdecor's toplevel
    SIZE decoratedSize{};                   // the content size libdecor last framed
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractionalScale = nullptr;

    // Scale: of the outputs the surface is on (wl_output), or the compositor's preferred
    // fractional scale in 120ths (0 until it says one).
    std::vector<wl_output*> outputs;
    int fractional120 = 0;
    double scale = 1;
    bool scaleChanged = false;  // an output entered or left, or a new preferred scale

    bool configured = false;  // the first configure came: buffers may be attached
    Configure configure;      // the last one taken
    Configure pending;        // the toplevel's, until the xdg_surface's configure applies it
    bool commitWanted = false;  // a configure to be applied by a commit, even without new pixels
    // The size the window had while neither maximised nor fullscreen, for a configure that
    // leaves those states without a size of its own.
    SIZE floatingClient{};
    // The core placed the window at another size while the compositor held it maximised or
    // fullscreen; those states were taken back, and the configure that answers must not size it.
    bool leavingFullSize = false;
    bool reportedMaximized = false;  // what the core was last told
    // The compositor's last size, which the core's placement has since replaced with its own.
    SIZE staleSize{};
    // The core minimised the window (set_minimized); the compositor says nothing of it, so the
    // window counts as restored when the compositor next activates it.
    bool minimizedByCore = false;

    wl_callback* frameCallback = nullptr;  // a buffer was sent; the next when this fires
    std::array<std::unique_ptr<ShmBuffer>, 3> buffers;
    // The frames: the mailbox, and the frame last taken from it (the driver's until the next
    // take).
    std::shared_ptr<FrameMailbox> frames;
    const Frame* picture = nullptr;
    bool pictureNew = false;    // taken, not yet sent
    bool coreHasFrame = false;  // a newer one is in the mailbox
    // The bar strip drawn at the window's scale and width, redrawn when those, the bar or its
    // highlight change.
    std::vector<std::uint32_t> strip;
    int stripWidth = 0;
    int stripHeight = 0;
    bool stripStale = true;
    bool shown = false;  // the role exists and the first buffer may go

    // The height of the menu bar strip above the client area, in logical pixels.
    int Strip() const { return look.placement.MenuBarHeight(); }
    // The window's whole surface (bar and client area), in logical pixels.
    SIZE LogicalSize() const { return drawn; }
    SIZE ClientSize() const { return SIZE{drawn.cx, drawn.cy - Strip()}; }
};

}  // namespace winlayer
