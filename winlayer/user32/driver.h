// The one interface between the core and a display.
//
// The core holds every Win32 rule; a driver only shows windows and reports what the user did,
// through the calls of user32/input.h. The core calls these operations one at a time, holding
// its own lock, so a driver must not call back into the core from them. Every operation has a
// do-nothing default, so a driver implements only what its display can show.
//
// A driver includes this header and user32/input.h and nothing else of the core: what the
// operations speak of comes with this header (frames and their mailboxes, menus, the system
// metrics the frame and menu bar are drawn by, the menu's and keys' Win32 values, and the code
// page titles and menu texts are written in).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "kernel32/code_page.h"
#include "kernel32/process_end.h"
#include "user32/frame_mailbox.h"
#include "user32/input.h"
#include "user32/menu.h"
#include "user32/menu_constants.h"
#include "user32/metrics.h"

namespace winlayer {

// What the menu loop shows of a window's menu: which bar entry is highlighted, whether its
// pop-up is open and which of the pop-up's items is highlighted. Positions count from 0, -1
// for none. Inactive (the default): the menu is shown at rest.
struct MenuTracking {
    bool active = false;
    int barEntry = -1;
    bool popupOpen = false;
    int popupItem = -1;
    bool operator==(const MenuTracking&) const = default;
};

// Where the core has put a window and what its display should show for it, so that a driver
// does no frame or menu bar arithmetic of its own.
struct Placement {
    // The driver's report of the client area (input::ClientAreaChanged) that this placement
    // answers, as the core took it; 0 when it answers none (the program placed the window, or
    // the core did).
    input::ReportSerial answers = 0;
    RECT frame{};   // the Win32 frame, in screen coordinates
    RECT shown{};   // what the display shows: the client area with the menu bar above it
    RECT client{};  // the client area
    bool visible = false;
    bool minimized = false;  // shown as the display's icon: the rectangles are the core's icon's
    bool maximized = false;

    // The height of the menu bar's strip above the client area.
    int MenuBarHeight() const { return static_cast<int>(client.top - shown.top); }
};

class Driver {
public:
    virtual ~Driver() = default;

    // The screen, in pixels.
    virtual SIZE ScreenSize() const { return SIZE{1920, 1080}; }
    // The smallest a user can make a sizable window (WM_GETMINMAXINFO's default minimum
    // tracking size): the classic one, unless the display lets windows be smaller.
    virtual SIZE MinimumWindowSize() const { return kMinimumTrackSize; }

    // A new window, and the mailbox its frames will come through for as long as the driver
    // keeps it.
    virtual void WindowCreated(HWND, const std::shared_ptr<FrameMailbox>& /*frames*/) {}
    // The window was placed, shown, hidden, minimised or maximised, or its report of the client
    // area was answered: a display whose last report this answers, with the same client area,
    // shows it already.
    virtual void WindowPlaced(HWND, const Placement& /*placement*/) {}
    virtual void TitleChanged(HWND, const std::string& /*title*/) {}
    virtual void MenuBarChanged(HWND, const Menu& /*bar*/) {}
    // The menu loop moved its highlight, opened or closed a pop-up, or started or ended. A
    // driver shows it and reports the user's keys and pointer to the core, which decides.
    virtual void MenuTrackingChanged(HWND, const MenuTracking& /*tracking*/) {}
    // A new frame is in the window's mailbox. The driver takes the newest whenever it is ready to
    // show one; those it has no time for are replaced unseen.
    virtual void FrameReady(HWND) {}
    virtual void WindowDestroyed(HWND) {}
    // The process ends now (ExitProcess, or a fault), without running destructors: the last
    // moment to give back what the display borrowed from the system, such as a terminal's
    // modes, and to end the driver's threads. Called without the layer lock (the threads may
    // be about to report to the core), perhaps on one of the driver's own threads; unless a
    // fault ends the process, the program's threads have stopped by then.
    virtual void ProcessEnding() {}
};

}  // namespace winlayer
