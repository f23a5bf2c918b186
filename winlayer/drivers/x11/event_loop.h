// The X11 driver's thread: it takes the core's requests across under their mutex, then, without
// it, carries them out on the X windows, presents frames, turns X events into reports to the
// core, and runs the menu's pop-up. Its state is its own: no other thread touches it.
#pragma once

#include <X11/Xlib.h>

#include <windows.h>

#include <chrono>
#include <map>
#include <utility>
#include <vector>

#include "drivers/user_reports.h"
#include "drivers/core_requests.h"
#include "drivers/x11/x_connection.h"
#include "drivers/x11/x_window.h"
#include "user32/input.h"

namespace winlayer {

class EventLoop {
public:
    using Clock = std::chrono::steady_clock;

    EventLoop(XConnection& connection, CoreRequests& core) : x_(connection), core_(core) {}
    ~EventLoop();  // the X windows go
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Runs until the core's requests say stop.
    void Run();

private:
    // event_loop.cpp
    // Takes what the core asked for into the X windows' records; true when a window has a
    // frame waiting that it can show now.
    bool TakeRequestsLocked(Clock::time_point now);
    // Whether `window` can take a frame now: none taken and not yet shown, its presenter free
    // and the refresh interval since the last one passed.
    bool CanTakeFrame(const XWindow& window, Clock::time_point now) const;
    // Takes the newest frame of each window that has one waiting and can show it now.
    void TakeFrames(Clock::time_point now);
    void ApplyRequests();
    void DestroyXWindow(HWND handle, XWindow& window);
    // Notes in each window the serials of the reports of its client area, its minimising and
    // its restoring just made.
    void NoteReports(const std::vector<UserReport>& reports);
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
    // Shows what the core's menu loop tracks: the pop-up mapped or not, the highlights; and
    // holds the keyboard while the menu is tracked.
    void ApplyMenuTracking(HWND handle, XWindow& window);
    void OpenPopup(HWND owner, const XWindow& window, int entry);
    // A logical size (a pop-up's) in the screen's pixels.
    SIZE ScreenSize(SIZE logical) const;
    void ClosePopup();
    void RefreshPopup(HWND owner, const XWindow& window);
    void DrawBar(const XWindow& window);
    // Draws the pop-up into its picture and shows that.
    void DrawPopup();
    // A pixmap for the pop-up's picture.
    Pixmap NewPicture(SIZE size) const;
    // Takes the keyboard for `handle`'s window, or gives it back.
    void HoldKeyboard(HWND handle, const XWindow& window, bool hold);

    XConnection& x_;
    CoreRequests& core_;
    std::map<HWND, XWindow> windows_;
    std::vector<std::pair<HWND, XWindow>> doomed_;  // taken out of `windows_`, X side still to go
    struct Popup {
        HWND owner = nullptr;
        Window xid = 0;
        int entry = -1;  // the bar entry it belongs to
        SIZE size{};
        Pixmap picture = 0;  // the pop-up as drawn, which is also its window's background
    } popup_;
    HWND keyboardHolder_ = nullptr;  // the window whose menu holds the keyboard
    bool altAlone_ = false;  // Alt is down and no other key was pressed since
    input::MenuSpot lastMotion_{input::MenuSpot::Where::Outside, -2};  // the spot a move last reported
};

}  // namespace winlayer
