// A window as the Wayland driver keeps it, in two halves: what the core last asked for (written
// by the core's operations, under the driver's mutex) and the surface that shows it (the driver
// thread's alone, so that talking to the compositor never happens under the mutex).
#pragma once

#include <libdecor.h>
#include <wayland-client.h>

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "drivers/menu_layout.h"
#include "drivers/wayland/connection.h"
#include "drivers/wayland/shm_buffer.h"
#include "drivers/wayland/wayland_driver.h"
#include "user32/driver.h"

namespace winlayer {

// How the core wants a window shown. Sizes are logical pixels.
struct WaylandLook {
    bool visible = false;
    bool minimized = false;
    SIZE client{};  // the client area's size
    bool placed = false;
    std::string title;
    std::vector<MenuEntry> bar;  // laid out
    bool hasMenu = false;
    MenuTracking menu;
};

// The parts of a look that changed and are yet to be passed on.
struct WaylandLookChanges {
    bool shown = false;
    bool placement = false;
    bool title = false;
    bool bar = false;
    bool menu = false;
};

// What the core wants shown, as its operations record it.
struct WaylandRequests {
    WaylandLook look;
    WaylandLookChanges changed;
    // The window's surface, by reference: the driver thread copies the frame last released
    // (Surface::Presented) only when the compositor asks for one, holding the layer lock that
    // guards the surface. The surface lives in the core's record of the window, which goes only
    // after WindowDestroyed has taken this record out.
    const Surface* surface = nullptr;
    POINT frameOrigin{};
    bool hasFrameWaiting = false;  // released since the driver thread last took a frame
};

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
    WaylandLook look;             // taken from the requests
    WaylandLookChanges toApply;   // still to be carried out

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
    // The frame to show: the client area's pixels as last taken, and where they lie in it.
    Surface picture;
    POINT pictureOrigin{};
    bool pictureNew = false;   // taken, not yet sent
    bool coreHasFrame = false; // a newer one is waiting in the requests
    // The bar strip drawn at the window's scale and width, redrawn when those, the bar or its
    // highlight change.
    std::vector<std::uint32_t> strip;
    int stripWidth = 0;
    int stripHeight = 0;
    bool stripStale = true;
    bool shown = false;  // the role exists and the first buffer may go

    // The height of the menu bar strip above the client area, in logical pixels.
    int Strip() const { return look.hasMenu ? kMenuBarHeight : 0; }
    // The window's whole surface (bar and client area), in logical pixels.
    SIZE LogicalSize() const { return SIZE{look.client.cx, look.client.cy + Strip()}; }
};

}  // namespace winlayer
