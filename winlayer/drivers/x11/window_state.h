// A window as the X11 driver keeps it, in two halves: what the core last asked for (written
// by the core's operations, under the driver's mutex) and the X window that shows it (the
// driver thread's alone, so that talking to the server never happens under the mutex).
#pragma once

#include <X11/Xlib.h>

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "drivers/x11/frame_presenter.h"
#include "drivers/x11/menu_view.h"
#include "user32/driver.h"

namespace winlayer {

// How the core wants a window shown.
struct WindowLook {
    bool visible = false;
    bool minimized = false;
    RECT frame{};
    RECT client{};
    bool placed = false;
    std::string title;
    std::vector<MenuEntry> bar;  // laid out
    bool hasMenu = false;
    MenuTracking menu;           // what the menu loop shows
};

// The parts of a look that have changed and are yet to be passed on.
struct LookChanges {
    bool shown = false;      // visible, minimized
    bool placement = false;  // frame, client, placed
    bool title = false;
    bool bar = false;        // bar, hasMenu
    bool menu = false;       // menu
};

// What the core wants shown.
struct WindowRequests {
    WindowLook look;
    LookChanges changed;  // what the driver thread has yet to take
    // The newest frame. The driver thread swaps it out, so the storage of the one before is
    // reused while the size stays the same.
    Surface frameWaiting;
    POINT frameOrigin{};
    bool hasFrameWaiting = false;
};

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    bool operator==(const Geometry&) const = default;
};

// The X window of a Win32 window, and what the driver thread has taken of the requests.
struct XWindow {
    WindowLook look;      // taken from WindowRequests
    LookChanges toApply;  // what is still to be done on the X side

    Window xid = 0;
    bool mapped = false;
    bool iconic = false;  // as far as the core has been told
    int ownUnmaps = 0;    // UnmapNotify events still to come from our own unmapping
    Geometry geometry;    // the X window's size and place, as asked for or as last reported
    unsigned long lastResizeSerial = 0;

    // The frame shown last (or about to be), and where its top-left pixel lies in the client area.
    Surface frameShown;
    POINT frameOrigin{};
    bool frameToShow = false;     // taken, not yet given to the presenter
    bool coreHasFrame = false;    // a newer one is waiting in the requests
    bool repaintWanted = false;   // exposed: show the last frame again
    std::chrono::steady_clock::time_point nextPresent{};
    std::unique_ptr<FramePresenter> presenter;

    // The height of the menu bar strip above the client area.
    int Strip() const { return look.hasMenu ? kMenuBarHeight : 0; }
};

}  // namespace winlayer
