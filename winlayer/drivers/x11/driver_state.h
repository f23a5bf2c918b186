// The X11 driver's state, shared by the files that make up the driver: the core's side
// (x11_driver.cpp), the driver thread's loop (driver_loop.cpp), applying the core's requests
// to X windows (window_updates.cpp), X events (x_events.cpp) and menu input (menu_input.cpp).
//
// Two kinds of state, never mixed: what is guarded by `mutex` (the core's requests, which any
// thread may write), and what only the driver thread touches (the X windows, the pop-up, the
// connection itself). The driver thread holds the mutex only to copy requests across, never
// while it talks to the server, so neither the core nor the render thread ever waits on the
// X server. Frames come through each window's mailbox, which needs no lock of the core: the
// thread takes the newest only when it can show it.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "drivers/driver_thread.h"
#include "drivers/x11/menu_view.h"
#include "drivers/x11/pixel_format.h"
#include "drivers/x11/shared_image.h"
#include "drivers/user_reports.h"
#include "drivers/wake_event.h"
#include "drivers/x11/window_state.h"
#include "drivers/x11/x11_driver.h"
#include "drivers/x11/x_connection.h"
#include "user32/input.h"

namespace winlayer {

struct X11Driver::State {
    using Clock = std::chrono::steady_clock;

    State(DisplayPtr opened, const PixelFormat& screenFormat, bool sharedMemoryWanted);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // ---- Any thread ----
    void Stop();  // asks the driver thread to end, at its next look
    // ---- Any thread, under `mutex` ----
    void WakeLocked();
    WindowRequests* FindRequestsLocked(HWND window);

    // ---- The driver thread ----
    void Loop();
    // Copies what the core asked for into the X windows' records; true when a window has a
    // frame waiting that it can show now.
    bool TakeRequestsLocked(Clock::time_point now);
    // Whether `window` can take a frame now: none taken and not yet shown, its presenter free
    // and the refresh interval since the last one passed.
    bool CanTakeFrame(const XWindow& window, Clock::time_point now) const;
    // Takes the newest frame of each window that has one waiting and can show it now.
    void TakeFrames(Clock::time_point now);
    // window_updates.cpp
    void ApplyRequests();
    void DestroyXWindow(HWND handle, XWindow& window);
    void CreateXWindow(XWindow& window);
    void SetIdentity(XWindow& window);
    void ApplyTitle(XWindow& window);
    void ApplyVisibility(XWindow& window);
    void PresentFrames(Clock::time_point now);
    // x_placement.cpp
    bool WindowManagerRunning() const;
    void ApplyPlacement(XWindow& window);
    // Asks the window manager for its frame extents, before the window is first mapped.
    void RequestFrameExtents(XWindow& window);
    void TakeFrameExtents(XWindow& window);
    void TakeWindowState(HWND handle, XWindow& window, std::vector<UserReport>& reports);
    // Asks the window manager to hold the window maximised no longer.
    void TakeBackMaximised(XWindow& window);
    // The X window is at `now` (root coordinates): reports to the core what differs from what
    // the core's placement stands for.
    void SeeGeometry(HWND handle, XWindow& window, const Geometry& now, std::vector<UserReport>& reports);
    // The same for where the server says the X window is now.
    void SeeWhereItIs(HWND handle, XWindow& window, std::vector<UserReport>& reports);
    // x_events.cpp
    void Handle(const XEvent& event, std::vector<UserReport>& reports);
    HWND HandleOf(Window xid) const;
    XWindow* Find(HWND window);
    // menu_input.cpp
    void HandlePointer(const XEvent& event, std::vector<UserReport>& reports);
    void HandleKey(HWND handle, const XKeyEvent& key, bool press, std::vector<UserReport>& reports);
    // Where a point of the screen lies in the window's menu: bar entry, pop-up item, elsewhere.
    // (x, y) is in the coordinates of `eventWindow`, the X window the event came for.
    input::MenuSpot SpotAt(HWND handle, const XWindow& window, Window eventWindow, int x, int y);
    // Shows what the core's menu loop tracks: the pop-up mapped or not, the highlights.
    void ApplyMenuTracking(HWND handle, XWindow& window);
    void OpenPopup(HWND owner, const XWindow& window, int entry);
    void ClosePopup();
    void RefreshPopup(HWND owner, const XWindow& window);
    void DrawBar(HWND handle, const XWindow& window);
    void DrawPopup();

    // Set up before the driver thread starts, constant after.
    DisplayPtr display;  // first: closed last
    int screen;
    Window root;
    Visual* visual;
    PixelFormat format;  // the default visual's
    SIZE screenSize;
    // The most often a window's pixels are presented: the screen's refresh. Frames that come
    // quicker replace each other, so the program's own rate is never limited by the display.
    std::chrono::nanoseconds presentInterval;
    Atoms atoms;
    Atom wmSelection;  // WM_Sn: owned by the screen's window manager, when there is one
    GC imageGc;
    std::unique_ptr<MenuPainter> painter;  // its layout calls are safe from any thread
    SharedMemorySupport sharedMemory;
    WakeEvent wake;

    // Guarded by `mutex`.
    mutable std::mutex mutex;
    std::map<HWND, WindowRequests> requests;
    std::vector<HWND> destroyed;  // windows whose X windows are still to go
    bool wakePending = false;
    bool stopping = false;

    // The driver thread's.
    std::map<HWND, XWindow> windows;
    std::vector<std::pair<HWND, XWindow>> doomed;  // taken out of `windows`, X side still to go
    struct Popup {
        HWND owner = nullptr;
        Window xid = 0;
        int entry = -1;  // the bar entry it belongs to
        SIZE size{};
    } popup;
    bool altAlone = false;  // Alt is down and no other key was pressed since
    input::MenuSpot lastMotion{input::MenuSpot::Where::Outside, -2};  // the spot a move last reported

    DriverThread thread;
};

}  // namespace winlayer
