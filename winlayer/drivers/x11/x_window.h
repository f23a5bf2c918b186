// One Win32 window as the X11 driver's thread shows it: the look it took from the core's
// requests, the X window, where the X window is for the core's placement, and its frames. The
// driver's thread alone touches it, so talking to the server never happens under a lock.
#pragma once

#include <X11/Xlib.h>

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "drivers/placement_verdict.h"
#include "drivers/user_reports.h"
#include "drivers/window_look.h"
#include "drivers/core_requests.h"
#include "drivers/x11/frame_presenter.h"
#include "drivers/x11/x_connection.h"
#include "user32/driver.h"

namespace winlayer {

// How far the window manager's frame reaches beyond the X window on each side.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// An X window's place (root coordinates) and size.
struct Geometry {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    bool operator==(const Geometry&) const = default;
};

struct XWindow {
    using Clock = std::chrono::steady_clock;

    // ---- the look (x_window.cpp) ----
    // Creates the X window, unmapped, with what names it for task bars.
    void Create(XConnection& x);
    void Destroy(XConnection& x);
    void ApplyTitle(XConnection& x);
    // Maps, withdraws, iconifies or restores the X window, when the core's placement says so
    // anew: the X side may be ahead of the core (iconified by the window manager, the report on
    // its way) and must not be put back.
    void ApplyVisibility(XConnection& x);
    // Shows the frame taken last, or shows it again when the window was exposed.
    void Present(Clock::time_point now);

    // ---- the placement (x_placement.cpp) ----
    // Configures the X window for the core's placement, unless the display shows it already or
    // the placement answers a report that a newer one has overtaken.
    void Place(XConnection& x);
    // Asks the window manager for its frame extents, before the window is first mapped.
    void RequestFrameExtents(XConnection& x);
    void TakeFrameExtents(XConnection& x);
    // Reports the window manager's maximising, or its taking it back.
    void TakeWindowState(XConnection& x, HWND handle, std::vector<UserReport>& reports);
    // The X window is at `now` (root coordinates): reports to the core what differs from what
    // the display should be showing.
    void See(HWND handle, const Geometry& now, std::vector<UserReport>& reports);
    // The same for where the server says the X window is now.
    void SeeWhereItIs(XConnection& x, HWND handle, std::vector<UserReport>& reports);

    // The height of the menu bar strip above the client area, as the display shows it
    // (logical pixels), and in the screen's pixels.
    int Strip() const { return strip; }
    int ScreenStrip() const { return ToDevicePixels(strip, scale); }

    WindowLook<PixelMenuBar> look;  // taken from the core's requests
    LookVersions seen;              // the versions of it taken
    LookChanges toApply;            // taken, not yet carried out on the X side

    Window xid = 0;
    bool mapped = false;
    bool iconic = false;  // as far as the core has been told
    // Between MapNotify and UnmapNotify: before it, a window manager is still framing and
    // placing the window, and where it passes on the way is no news.
    bool viewable = false;
    int ownUnmaps = 0;  // UnmapNotify events still to come from our own unmapping
    bool visibleApplied = false;    // the core's visibility last carried out
    bool minimizedApplied = false;

    // Where the display shows the window, as the driver knows it: the rectangle (client area
    // and menu bar, as in the core's placement) and the last report of it to the core.
    DisplayedArea displayed;
    int strip = 0;
    double scale = 1;  // the screen's pixels to a logical pixel (XConnection::scale)
    // Where the X window is, or is to be, for it, in root coordinates (the screen's pixels, as
    // everything of the X side; the placement and the reports are in logical ones). Under a window manager,
    // which puts its own frame where the core has the Win32 frame, the X window's place is the
    // frame's plus the frame extents, unknown until the manager says them.
    Geometry expected;
    bool expectedPlaceKnown = false;
    std::optional<POINT> framePlace;  // where the window manager was asked to put its frame
    std::optional<FrameExtents> extents;
    bool maximized = false;  // by the window manager, as far as the core has been told
    unsigned long lastConfigureSerial = 0;  // the request that configured it last

    // The frame shown last (or about to be): the mailbox's, and unchanged, until the next take.
    std::shared_ptr<FrameMailbox> frames;
    const Frame* frameShown = nullptr;
    bool frameToShow = false;    // taken, not yet given to the presenter
    bool coreHasFrame = false;   // a newer one is waiting in the mailbox
    bool repaintWanted = false;  // exposed: show the last frame again
    Clock::time_point nextPresent{};
    std::unique_ptr<FramePresenter> presenter;
};

}  // namespace winlayer
