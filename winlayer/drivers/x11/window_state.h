// A window as the X11 driver keeps it, in two halves: what the core last asked for (written
// by the core's operations, under the driver's mutex) and the X window that shows it (the
// driver thread's alone, so that talking to the server never happens under the mutex).
#pragma once

#include <X11/Xlib.h>

#include <windows.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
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
    // Where the window's frames come: the program may publish many for each one the screen
    // shows, and the driver thread takes the newest only when it can show it.
    std::shared_ptr<FrameMailbox> frames;
    bool hasFrameWaiting = false;  // published since the driver thread last took a frame
};

// How far the window manager's frame reaches beyond the X window on each side.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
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
    // Between MapNotify and UnmapNotify: before it, a window manager is still framing and
    // placing the window, and where it passes on the way is no news.
    bool viewable = false;
    int ownUnmaps = 0;    // UnmapNotify events still to come from our own unmapping
    // Where the X window (the client area with the menu strip above it) is and how big, in
    // root coordinates. `asked` is what the core's last placement, or the last report the core
    // took, stands for; `expected` is what the display shows for it. They differ under a window
    // manager, which puts its own frame where the core has the Win32 frame: the X window's
    // place is then the frame's plus the frame extents, unknown until the manager says them.
    Geometry asked;
    bool askedKnown = false;
    Geometry expected;
    bool expectedPlaceKnown = false;
    std::optional<POINT> framePlace;  // where the window manager was asked to put its frame
    // What the core will place the window at when it takes each report still on its way, oldest
    // first: the core answers every report with a placement, and a placement that is such an
    // answer asks nothing of the display.
    std::deque<Geometry> answers;
    std::optional<FrameExtents> extents;
    bool maximized = false;  // as far as the core has been told
    unsigned long lastPlacementSerial = 0;

    // The frame shown last (or about to be): the mailbox's, and unchanged, until the next take.
    std::shared_ptr<FrameMailbox> frames;
    const Frame* frameShown = nullptr;
    bool frameToShow = false;     // taken, not yet given to the presenter
    bool coreHasFrame = false;    // a newer one is waiting in the requests
    bool repaintWanted = false;   // exposed: show the last frame again
    std::chrono::steady_clock::time_point nextPresent{};
    std::unique_ptr<FramePresenter> presenter;

    // The height of the menu bar strip above the client area.
    int Strip() const { return look.hasMenu ? kMenuBarHeight : 0; }
};

}  // namespace winlayer
