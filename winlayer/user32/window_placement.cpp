// Showing, moving, sizing, minimising and activating windows.
#include <algorithm>

#include "gdi32/device_context.h"
#include "user32/installed_driver.h"
#include "user32/metrics.h"
#include "user32/window_dc.h"
#include "user32/windows_internal.h"

namespace winlayer {
namespace {

RECT Sized(RECT rect, LONG width, LONG height) { return RECT{rect.left, rect.top, rect.left + width, rect.top + height}; }

// The place and size SetWindowPos takes: x and y within 16 signed bits, the size within 15.
RECT WithinCoordinateRange(int x, int y, int width, int height)
{
    // Clamping comes before the additions below, so these cannot overflow: the largest edge is
    // 32767 + 32767 = 65534.
    x = std::clamp(x, -32768, 32767);
    y = std::clamp(y, -32768, 32767);
    // A negative size becomes 0, so right and bottom never lie before left and top.
    return RECT{x, y, x + std::clamp(width, 0, 32767), y + std::clamp(height, 0, 32767)};
}

bool SameSize(const RECT& a, const RECT& b)
{
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

// A copy of the window's state, usable after the lock is released, when a pointer to the record
// could go stale. The default, with `exists` false, stands for a window that is not there.
struct WindowState {
    bool exists = false;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    RECT frame{};
};

WindowState StateOf(HWND handle)
{
    auto lock = LockLayer();
    StopPoint(lock);
    const Window* window = FindWindowRecord(lock, handle);
    if (window == nullptr) {
        return {};
    }
    return WindowState{true, window->visible, window->minimized, window->maximized, window->frame};
}

// Enters the minimised or maximised state, or leaves both; returns the frame to take.
RECT ChangeState(HWND handle, bool minimize, bool maximize)
{
    auto lock = LockLayer();
    Window* record = FindWindowRecord(lock, handle);
    if (record == nullptr) {
        return RECT{};  // destroyed meanwhile: there is nothing left to place
    }
    Window& window = *record;
    // The frame is saved only when leaving the normal state. Minimising a maximised window
    // therefore keeps the earlier normal frame instead of overwriting it with the maximised one.
    if (!window.minimized && !window.maximized) {
        window.restoredFrame = window.frame;
    }
    // The state is stored before the caller runs PlaceWindow, so the placement given to the driver
    // already carries it.
    window.minimized = minimize;
    window.maximized = maximize && !minimize;
    if (minimize) {
        // The icon is parked far off the screen, at -32000,-32000 to -31840,-31972.
        return RECT{kMinimizedPosition, kMinimizedPosition, kMinimizedPosition + kMinimizedSize.cx,
                    kMinimizedPosition + kMinimizedSize.cy};
    }
    if (maximize) {
        const SIZE screen = CurrentDriver(lock).ScreenSize();
        // The frame borders lie outside the screen: 1024 by 768 gives -4,-4 to 1028,772.
        return RECT{-kFrameSize, -kFrameSize, screen.cx + kFrameSize, screen.cy + kFrameSize};
    }
    // Leaving both states gives back the frame saved on entry, or the present frame if the window
    // was in neither.
    return window.restoredFrame;
}

void SendFirstSize(HWND handle)
{
    SizeReport report;
    {
        auto lock = LockLayer();
        Window* window = FindWindowRecord(lock, handle);
        if (window == nullptr || window->sizeSent || !window->visible) {
            return;
        }
        // Marked under the lock before anything is sent, so a ShowWindow called from the WM_SIZE
        // handler does not send the pair again. The report is also taken now, because the record
        // may be gone once the messages run.
        window->sizeSent = true;
        report = SizeReportOf(*window);
    }
    SendMessageA(handle, WM_SIZE, report.kind, report.size);
    SendMessageA(handle, WM_MOVE, 0, report.origin);
}

}  // namespace

Placement PlacementOf(const Window& window, input::ReportSerial answers)
{
    Placement placement;
    placement.answers = answers;
    placement.frame = window.frame;
    placement.client = window.client;
    placement.shown = window.client;
    // The shown area reaches one menu line above the client area: a client top of 45 gives a shown
    // top of 26. An icon has no menu bar to make room for.
    if (window.menu != nullptr && !window.minimized) {
        placement.shown.top -= kMenuBarHeight;
    }
    placement.visible = window.visible;
    placement.minimized = window.minimized;
    placement.maximized = window.maximized;
    return placement;
}

SizeReport SizeReportOf(const Window& window)
{
    SizeReport report;
    report.kind = window.minimized ? SIZE_MINIMIZED : window.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    if (!window.minimized) {
        // Width goes in the low word and height in the high word, as WM_SIZE expects: 640 by 480
        // is packed as 0x01E00280.
        report.size = MAKELPARAM(window.client.right - window.client.left, window.client.bottom - window.client.top);
    }
    // Each coordinate is cut to 16 bits, so a left edge of -4 travels as 0xFFFC and has to be read
    // back as a signed value.
    report.origin = MAKELPARAM(window.client.left, window.client.top);
    return report;
}

// The caller must hold the layer lock, though the parameter is not used here.
void InvalidateClientArea(const LayerLock&, Window& window, bool erase)
{
    window.needsPaint = true;
    // An erase once asked for stays pending until BeginPaint takes it; a later invalidation
    // without erase does not cancel it.
    window.needsErase = window.needsErase || erase;
    // The owner may be blocked waiting for messages. It stops counting as idle before it is woken,
    // since there is now a paint for it to find.
    window.owner->idleInGetMessage = false;
    window.owner->thread->wake.notify_all();
}

// Keeps the surface just as large as the part of the client area that is on the screen. It must
// run after a new client rectangle or minimised state is stored, as it reads both.
void FitSurface(const LayerLock& lock, Window& window)
{
    const SIZE screen = CurrentDriver(lock).ScreenSize();
    // On a 1024 by 768 screen, a client area of -50,100 to 300,900 is cut to 0,100 to 300,768. The
    // surface origin is then 50,0 and its logical size 300 by 668.
    RECT visible{std::max<LONG>(window.client.left, 0), std::max<LONG>(window.client.top, 0),
                 std::min<LONG>(window.client.right, screen.cx), std::min<LONG>(window.client.bottom, screen.cy)};
    // With nothing on the screen, an empty rectangle at the client's corner makes the origin 0,0
    // and the surface 0 by 0.
    if (window.minimized || visible.right <= visible.left || visible.bottom <= visible.top) {
        visible = RECT{window.client.left, window.client.top, window.client.left, window.client.top};
    }
    window.surfaceOrigin = POINT{visible.left - window.client.left, visible.top - window.client.top};
    // In the display's device pixels, edge by edge.
    const auto device = [&window](LONG logical) { return DevicePixels(static_cast<int>(logical), window.scale); };
    // Both edges are scaled and then subtracted. Scaling the width by itself could round
    // differently and move the right edge away from its own device pixel.
    const int width = device(visible.right - window.client.left) - device(window.surfaceOrigin.x);
    const int height = device(visible.bottom - window.client.top) - device(window.surfaceOrigin.y);
    if (width != window.surface.width || height != window.surface.height) {
        window.surface.Resize(width, height);
        // A surface of a new size needs all its content drawn again, background included.
        InvalidateClientArea(lock, window, true);
        PublishFrame(lock, window);
    }
}

void SetFocusTo(HWND handle)
{
    HWND previous = nullptr;
    {
        auto lock = LockLayer();
        Desktop& desktop = TheDesktop(lock);
        // The new focus is stored before either message goes out, so handlers of both already see
        // it. Setting the focus to its present holder sends nothing.
        previous = desktop.focusWindow;
        if (previous == handle) {
            return;
        }
        desktop.focusWindow = handle;
    }
    if (previous != nullptr) {
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    }
    SendMessageA(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
}

// Makes the window active and tells the windows concerned. If it is active already nothing is
// sent, so PlaceWindow can call this each time it places a window without SWP_NOACTIVATE.
void ActivateWindow(HWND handle)
{
    HWND previous = nullptr;
    bool previousIsOurs = false;
    bool minimized = false;
    {
        auto lock = LockLayer();
        Desktop& desktop = TheDesktop(lock);
        if (desktop.activeWindow == handle) {
            return;
        }
        previous = desktop.activeWindow;
        const Window* old = FindWindowRecord(lock, previous);
        const Window* window = FindWindowRecord(lock, handle);
        // Windows count as ours together when they share an owner queue, that is, one thread. A
        // missing record on either side makes this false.
        previousIsOurs = old != nullptr && window != nullptr && old->owner == window->owner;
        minimized = window != nullptr && window->minimized;
        desktop.activeWindow = handle;
    }
    // The old window hears that it lost activation before the new one hears that it gained it.
    // WM_ACTIVATEAPP is sent only when activation does not pass between two windows of one owner.
    if (previousIsOurs) {
        SendMessageA(previous, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(handle));
    } else {
        SendMessageA(handle, WM_ACTIVATEAPP, TRUE, 0);
    }
    SendMessageA(handle, WM_NCACTIVATE, TRUE, 0);
    // The high word tells whether the window is minimised: an active icon gets 0x00010001, a
    // normal window 0x00000001.
    SendMessageA(handle, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimized ? 1 : 0), reinterpret_cast<LPARAM>(previous));
}

void DeactivateWindow(HWND handle)
{
    bool hadFocus = false;
    {
        auto lock = LockLayer();
        Desktop& desktop = TheDesktop(lock);
        // A window that is not the active one, or is already gone, has nothing to lose, so a late
        // or repeated call sends nothing.
        if (desktop.activeWindow != handle || FindWindowRecord(lock, handle) == nullptr) {
            return;
        }
        desktop.activeWindow = nullptr;
        hadFocus = desktop.focusWindow == handle;
        // Only the focus of this very window is dropped. Whether it had it is remembered, because
        // WM_KILLFOCUS goes out last, after the desktop has been changed.
        if (hadFocus) {
            desktop.focusWindow = nullptr;
        }
    }
    // What becomes active belongs to another program: no window of this one is named.
    SendMessageA(handle, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(handle, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageA(handle, WM_ACTIVATEAPP, FALSE, 0);
    if (hadFocus) {
        SendMessageA(handle, WM_KILLFOCUS, 0, 0);
    }
}

// The one path by which a window's frame, client area and visibility change after creation. The
// program may first alter the proposal, then works out the client area, and the result is stored
// and reported to the driver in one locked step. Messages go out unlocked and may destroy the
// window, so each locked part looks it up again.
void PlaceWindow(HWND handle, RECT target, UINT flags, input::ReportSerial answers)
{
    WINDOWPOS position{handle,
                       nullptr,
                       static_cast<int>(target.left),
                       static_cast<int>(target.top),
                       static_cast<int>(target.right - target.left),
                       static_cast<int>(target.bottom - target.top),
                       flags};
    SendMessageA(handle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));

    NCCALCSIZE_PARAMS sizes{};
    {
        auto lock = LockLayer();
        Window* window = FindWindowRecord(lock, handle);
        if (window == nullptr) {
            return;
        }
        RECT frame = window->frame;
        // The position is read back because WM_WINDOWPOSCHANGING may have altered it. Move comes
        // before size: 100,100 to 300,250 moved to 20,30 becomes 20,30 to 220,180, and sized to
        // 400 by 300 it ends at 420,330.
        if ((position.flags & SWP_NOMOVE) == 0) {
            frame = RECT{position.x, position.y, position.x + (frame.right - frame.left),
                         position.y + (frame.bottom - frame.top)};
        }
        if ((position.flags & SWP_NOSIZE) == 0) {
            frame = Sized(frame, position.cx, position.cy);
        }
        // The order WM_NCCALCSIZE expects with TRUE: the proposed frame, the old frame, the old
        // client area.
        sizes.rgrc[0] = frame;
        sizes.rgrc[1] = window->frame;
        sizes.rgrc[2] = window->client;
        sizes.lppos = &position;
    }
    // Both are copied out now, because the message below may overwrite the rectangles; in the
    // first it returns the client area in place of the frame.
    const RECT frame = sizes.rgrc[0];
    const RECT oldClient = sizes.rgrc[2];
    const bool frameMayChange = (flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE) ||
                                (flags & SWP_FRAMECHANGED) != 0;
    if (frameMayChange) {
        SendMessageA(handle, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&sizes));
    } else {
        // Without the message, the first rectangle still holds the frame, so the old client area
        // is put there for the code below to store.
        sizes.rgrc[0] = oldClient;
    }

    bool becameVisible = false;
    {
        auto lock = LockLayer();
        Window* window = FindWindowRecord(lock, handle);
        if (window == nullptr) {
            return;
        }
        window->frame = frame;
        window->client = sizes.rgrc[0];
        // These marks go into the position sent with WM_WINDOWPOSCHANGED, where they tell the
        // receiver that the client area kept its size or its place.
        if (SameSize(window->client, oldClient)) {
            position.flags |= kNoClientSize;
        } else if ((window->windowClass->style & (CS_HREDRAW | CS_VREDRAW)) != 0) {
            InvalidateClientArea(lock, *window, true);
        }
        if (window->client.left == oldClient.left && window->client.top == oldClient.top) {
            position.flags |= kNoClientMove;
        }
        const bool wasVisible = window->visible;
        if ((flags & SWP_SHOWWINDOW) != 0) {
            window->visible = true;
        }
        // Tested after SWP_SHOWWINDOW, so hiding wins if both flags are given.
        if ((flags & SWP_HIDEWINDOW) != 0) {
            window->visible = false;
        }
        becameVisible = window->visible && !wasVisible;
        // UpdateWindow sends no paint to a hidden window, so one that appears is marked here to be
        // painted whole.
        if (becameVisible) {
            InvalidateClientArea(lock, *window, true);
        }
        // The surface is fitted from the client area stored above and before the driver hears of
        // the placement, all under one lock, so the driver is not told of a client area whose
        // surface still has the old size.
        FitSurface(lock, *window);
        CurrentDriver(lock).WindowPlaced(handle, PlacementOf(*window, answers));
    }
    if ((flags & SWP_NOACTIVATE) == 0 && (flags & SWP_HIDEWINDOW) == 0) {
        ActivateWindow(handle);
    }
    SendMessageA(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

// Follows a client area the display reports, any part of which may be absent. The serial is handed
// to the driver with the resulting placement even if nothing changes, so that the report gets its
// answer; only a window that is gone gives none.
void PlaceAsDisplayShows(HWND handle, const input::ClientAreaSeen& seen, input::ReportSerial serial)
{
    std::optional<POINT> topLeft = seen.topLeft;
    std::optional<SIZE> size = seen.size;
    RECT frame{};
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    {
        auto lock = LockLayer();
        Window* window = FindWindowRecord(lock, handle);
        if (window == nullptr) {
            return;
        }
        // A minimised window keeps its icon; the display hears so, as it hears every answer.
        if (window->minimized) {
            CurrentDriver(lock).WindowPlaced(handle, PlacementOf(*window, serial));
            return;
        }
        RECT client = window->client;
        // What the window has already is no change.
        if (topLeft && topLeft->x == client.left && topLeft->y == client.top) {
            topLeft.reset();
        }
        if (size && size->cx == client.right - client.left && size->cy == client.bottom - client.top) {
            size.reset();
        }
        // A move keeps the size: 100,100 to 500,400 with a new corner of 120,90 becomes 120,90 to
        // 520,390. A new size of 640 by 480 then makes it 120,90 to 760,570.
        if (topLeft) {
            client = RECT{topLeft->x, topLeft->y, topLeft->x + (client.right - client.left),
                          topLeft->y + (client.bottom - client.top)};
        } else {
            flags |= SWP_NOMOVE;
        }
        if (size) {
            client = Sized(client, size->cx, size->cy);
        } else {
            flags |= SWP_NOSIZE;
        }
        // The display speaks of the client area but PlaceWindow takes a frame, so the borders,
        // caption and menu line are added back.
        const RECT around = FrameRectOfClient(client, window->style, window->menu != nullptr);
        frame = WithinCoordinateRange(static_cast<int>(around.left), static_cast<int>(around.top),
                                      static_cast<int>(around.right - around.left),
                                      static_cast<int>(around.bottom - around.top));
        // An absent value says nothing about the state, and an equal one is no change. On
        // maximising, the present frame is saved for a later restore; on leaving, the display's
        // own rectangle is used instead of the saved one.
        if (seen.maximized && *seen.maximized != window->maximized) {
            if (*seen.maximized) {
                window->restoredFrame = window->frame;
            }
            window->maximized = *seen.maximized;
            flags |= kStateChanged | SWP_FRAMECHANGED;
        }
        if ((flags & kStateChanged) == 0 && (flags & SWP_NOMOVE) != 0 && (flags & SWP_NOSIZE) != 0) {
            // Nothing changes: the answer is the placement the window has.
            CurrentDriver(lock).WindowPlaced(handle, PlacementOf(*window, serial));
            return;
        }
    }
    const bool stateChanged = (flags & kStateChanged) != 0;
    // Maximising is no drag: Win32 sends it without the size-move loop's messages.
    if (!stateChanged) {
        SendMessageA(handle, WM_ENTERSIZEMOVE, 0, 0);
    }
    PlaceWindow(handle, frame, flags, serial);
    if (!stateChanged) {
        SendMessageA(handle, WM_EXITSIZEMOVE, 0, 0);
    }
}

}  // namespace winlayer

using namespace winlayer;

BOOL WINAPI ShowWindow(HWND handle, int command)
{
    // All choices below rest on this snapshot from before any message is sent; the result also
    // comes from it, as ShowWindow returns the earlier visibility.
    const WindowState state = StateOf(handle);
    if (!state.exists) {
        return FALSE;
    }
    // No launcher asks for a particular first show here, so the default is the normal one.
    if (command == SW_SHOWDEFAULT) {
        command = SW_SHOWNORMAL;
    }
    // Added to the placements that change state, so a hidden window is shown and minimised,
    // maximised or restored in a single step.
    const UINT showFlag = state.visible ? 0 : SWP_SHOWWINDOW;
    if (command != SW_HIDE && !state.visible) {
        SendMessageA(handle, WM_SHOWWINDOW, TRUE, 0);
    }
    switch (command) {
    case SW_HIDE:
        if (state.visible) {
            SendMessageA(handle, WM_SHOWWINDOW, FALSE, 0);
            PlaceWindow(handle, state.frame, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (!state.minimized) {
            // ChangeState runs as an argument, before PlaceWindow begins, so the new state is in
            // the record when WM_WINDOWPOSCHANGING goes out.
            PlaceWindow(handle, ChangeState(handle, true, false),
                        kStateChanged | SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE | showFlag);
        } else if (!state.visible) {
            PlaceWindow(handle, state.frame, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case SW_MAXIMIZE:
        if (!state.maximized) {
            // Without SWP_NOACTIVATE here, maximising also activates the window, whereas the
            // minimising cases above do not.
            PlaceWindow(handle, ChangeState(handle, false, true), kStateChanged | SWP_FRAMECHANGED | showFlag);
        } else if (!state.visible) {
            PlaceWindow(handle, state.frame, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
        }
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE: {
        const UINT activation = command == SW_SHOWNOACTIVATE ? SWP_NOACTIVATE : 0;
        // One call leaves either state. A window that is visible and already normal is left as it
        // is.
        if (state.minimized || state.maximized) {
            PlaceWindow(handle, ChangeState(handle, false, false),
                        kStateChanged | SWP_FRAMECHANGED | SWP_NOZORDER | activation | showFlag);
        } else if (!state.visible) {
            PlaceWindow(handle, state.frame, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | activation);
        }
        break;
    }
    default:  // SW_SHOW, SW_SHOWNA and anything else: just make it visible.
        if (!state.visible) {
            // SW_SHOW alone activates in this branch; SW_SHOWNA and unknown commands show the
            // window without taking activation.
            const UINT activation = command == SW_SHOW ? 0 : SWP_NOACTIVATE;
            PlaceWindow(handle, state.frame, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | activation);
        }
        break;
    }
    // Must come after the placement, since it reads the stored visibility and client area. It
    // sends nothing if the window is hidden, gone or already told.
    SendFirstSize(handle);
    return state.visible ? TRUE : FALSE;
}

BOOL WINAPI SetWindowPos(HWND handle, HWND, int x, int y, int cx, int cy, UINT flags)
{
    const WindowState state = StateOf(handle);
    if (!state.exists) {
        return FALSE;
    }
    // With SWP_NOMOVE or SWP_NOSIZE the matching half of this rectangle is meaningless, and the
    // code below leaves it unused.
    const RECT target = WithinCoordinateRange(x, y, cx, cy);
    if (state.minimized) {
        // A minimised window keeps its icon; the new place is where it will be restored to.
        auto lock = LockLayer();
        Window* window = FindWindowRecord(lock, handle);
        if (window == nullptr) {
            return FALSE;
        }
        // Changed in place, with no messages sent: 26,26 to 426,326 moved to 50,60 with SWP_NOSIZE
        // becomes 50,60 to 450,360. ChangeState hands it out when the window is restored.
        RECT& restored = window->restoredFrame;
        if ((flags & SWP_NOMOVE) == 0) {
            restored = RECT{target.left, target.top, target.left + (restored.right - restored.left),
                            target.top + (restored.bottom - restored.top)};
        }
        if ((flags & SWP_NOSIZE) == 0) {
            restored = Sized(restored, target.right - target.left, target.bottom - target.top);
        }
        return TRUE;
    }
    PlaceWindow(handle, target, flags);
    return TRUE;
}

// Goes through SetWindowPos, so the same coordinate limits apply, and a minimised window only has
// its restored frame changed. The window is not activated.
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}
