// What a driver reports of the user. Each report becomes, on the window's own thread and inside
// its GetMessageA, the messages Win32 produces for the same action. Callable from any thread.
//
// The window's thread holds a bounded number of reports (user32/input_bound.h): pointer motion
// joins the motion before it, and in a flood the oldest keys that only type make room. Each
// call returns false when the report was refused instead, the queue being full of what it
// does not drop: the driver keeps the report, and stops reading its input, until the queue
// takes it, so that the system's buffers hold the excess. A report for a window that is gone
// counts as taken.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace winlayer::input {

// Reports made in bulk (a paste into a terminal brings thousands at once): while one of these
// lives on a thread, that thread's reports share one hold of the layer's lock instead of taking
// it one by one, so that a flood is taken in as fast as it is read, not at the pace of the
// threads that hold the lock between. Only the calls below may be made while it lives.
class ReportBatch {
public:
    ReportBatch();
    ~ReportBatch();
    ReportBatch(const ReportBatch&) = delete;
    ReportBatch& operator=(const ReportBatch&) = delete;

private:
    std::unique_lock<std::mutex> held_;  // the layer's lock, once a report has needed it
};

// The core numbers every report as it queues it, rising in the order they come.
using ReportSerial = std::uint64_t;

// What the display shows of a window's client area after the user or the window manager moved
// it, sized it or maximised it: where its top-left corner now is (screen coordinates), its size,
// whether it is maximised; each only when the display says so. The core puts the Win32 frame
// around it by the classic metrics, whatever the display draws around it.
struct ClientAreaSeen {
    std::optional<POINT> topLeft;
    std::optional<SIZE> size;
    std::optional<bool> maximized;
};
// The report's serial, which the core's placement answering it names (Placement::answers); 0
// when the window is gone. Never refused: the display's answer must come for it. A menu the
// window's thread tracks ends first (WM_CANCELMODE, as for deactivation): its pop-up does not
// outlive its place.
ReportSerial ClientAreaChanged(HWND window, const ClientAreaSeen& seen);
// The user dragged the window's Win32 frame until the window measured `width` x `height` (the
// headless display's user and the web page's, who see the Win32 frame itself). A tracked menu
// ends first, as above.
bool FrameDragged(HWND window, int width, int height);
// The user dragged the window by its caption until the frame's top-left corner was at (x, y),
// screen coordinates (the web page's user): WM_MOVE as Win32 sends it, in the size-move loop.
// Never refused, as a change of the window's place. A tracked menu ends first, as above.
void CaptionDragged(HWND window, int x, int y);
// The window minimised or restored by the display's own means (a window manager's button, a task
// bar): the report's serial, which the core's placements name once it has taken the report
// (Placement::reportsTaken); 0 when the window is gone. Never refused, as a change of the
// window's state.
ReportSerial MinimizeClicked(HWND window);
ReportSerial RestoreClicked(HWND window);
// The close button of the caption clicked: Win32's road is WM_NCLBUTTONDOWN on HTCLOSE, which
// DefWindowProcA turns into WM_SYSCOMMAND SC_CLOSE with the point clicked.
bool CloseClicked(HWND window);
// Close chosen from the system menu: the menu loop runs, then WM_SYSCOMMAND SC_CLOSE is posted.
bool SystemMenuCloseChosen(HWND window);
// A shortcut for tests: the command of a menu item, as choosing it gives it; items that are
// disabled or grayed give nothing. Drivers report the pointer instead (MenuPointer).
bool MenuItemChosen(HWND window, UINT command);
// A key pressed and released, with or without Alt held. F10 and Alt itself (VK_MENU) come as
// WM_SYSKEYDOWN / WM_SYSKEYUP, as Win32 sends them; Alt reported alone means it was pressed
// and released with no other key between.
bool KeyPressed(HWND window, UINT virtualKey, bool withAlt);

// Waits, at most `bound`, until the window's thread has taken what its queue held: a driver
// whose reports were refused offers them again then. At once when the window is gone.
void WaitForRoom(HWND window, std::chrono::milliseconds bound);

// Whether keys that only type (any but Escape, F10, Alt, Enter, the arrows and keys with Alt)
// are dropped now for the window, a flood having filled its thread's queue: a driver reading a
// flood (a paste) may then leave out what would give only such keys, without decoding it.
// Cheap, and without the layer's lock: a moment late at worst, which changes no key that
// matters.
bool DropsTyping(HWND window);

// The display shows the window at `scale` of its device pixels to one logical pixel (2 on a
// screen of twice the density, 1.5, and so on; 0.5 to 8). The program is told nothing and still
// sees logical pixels, as Windows keeps a program that declares no DPI awareness; the window's
// frames come in device pixels from now on, the program's StretchDIBits stretched straight to
// them. Taken at once, from any thread.
void ScaleChanged(HWND window, double scale);
// The display no longer shows the window as the active one: the user activated another
// program, or another tab or window of the browser. As on Win32, a menu the window's thread
// tracks ends first (WM_CANCELMODE, whose default handling ends the menu loop, which closes with
// its usual messages), then the window is deactivated: WM_NCACTIVATE (FALSE), WM_ACTIVATE
// (WA_INACTIVE), WM_ACTIVATEAPP (FALSE) and, had it the focus, WM_KILLFOCUS. Nothing happens
// for a window that is not the active one.
void WindowDeactivated(HWND window);
// The display shows the window as the active one again: WM_ACTIVATEAPP (TRUE), WM_NCACTIVATE
// (TRUE), WM_ACTIVATE (WA_ACTIVE) and, from the default handling, WM_SETFOCUS. Nothing happens
// for a window that is active already or not shown.
void WindowActivated(HWND window);

// Where the pointer is, in a driver's layout of the window's menu: on a bar entry, on an item
// of the open pop-up, or anywhere else.
struct MenuSpot {
    enum class Where { Bar, Popup, Outside } where = Where::Outside;
    int position = -1;  // the bar entry or pop-up item, from 0
    int popupOf = -1;   // for a pop-up item: the bar entry whose pop-up the driver found it in
};
enum class PointerAction { Press, Release, Motion };
// The left button pressed or released, or the pointer moved. Outside the menu loop only a press
// on the bar counts (it starts the loop); inside it every report goes to the loop.
bool MenuPointer(HWND window, PointerAction action, MenuSpot spot);

}  // namespace winlayer::input
