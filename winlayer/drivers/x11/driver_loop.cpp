// The driver thread: takes the core's requests across under the mutex, then, without it,
// applies them to the X windows, presents frames, handles X events and reports to the core.
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "drivers/x11/driver_state.h"

namespace winlayer {
void X11Driver::State::Loop()
{
    Display* d = display.get();
    const int connection = ConnectionNumber(d);
    std::vector<UserReport> reports;
    for (;;) {
        bool framesDue = false;
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
            wakePending = false;
            framesDue = TakeRequestsLocked(Clock::now());
        }
        if (framesDue) {
            TakeFrames(Clock::now());
        }
        ApplyRequests();
        PresentFrames(Clock::now());
        // XPending flushes what was asked for and reads what the server sent; once it says
        // nothing is queued, poll() sees everything that comes later.
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            Handle(event, reports);
        }
        SendToCore(reports);
        reports.clear();

        // Frames the core has waiting, and exposed windows, are shown when the window may
        // present again and its presenter is free; a presenter waiting for the server is
        // woken by the server's completion event, which poll() sees on the connection.
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (const auto& [handle, window] : windows) {
            const Clock::time_point free = window.presenter ? window.presenter->ReadyBy() : Clock::time_point::min();
            if (window.coreHasFrame) {
                next = std::min(next, std::max(free, window.nextPresent));
            }
            if (window.repaintWanted) {
                next = std::min(next, std::max(free, now));
            }
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
            timeout = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 1000));
        }
        pollfd fds[2] = {{connection, POLLIN, 0}, {wake.Fd(), POLLIN, 0}};
        poll(fds, 2, timeout);
        wake.Drain();
    }
}

bool X11Driver::State::TakeRequestsLocked(Clock::time_point now)
{
    bool framesDue = false;
    // Gone first: a window made since under the same handle is a new one.
    for (const HWND handle : destroyed) {
        auto found = windows.find(handle);
        if (found != windows.end()) {
            doomed.emplace_back(handle, std::move(found->second));
            windows.erase(found);
        }
    }
    destroyed.clear();

    for (auto& [handle, wanted] : requests) {
        XWindow& window = windows[handle];
        // Each changed part is copied once and left for ApplyRequests to carry out; only the
        // changed ones, so that a new title does not copy the menu bar along.
        const WindowLook& from = wanted.look;
        WindowLook& look = window.look;
        LookChanges& changed = wanted.changed;
        if (changed.shown) {
            look.visible = from.visible;
            look.minimized = from.minimized;
            window.toApply.shown = true;
        }
        if (changed.placement) {
            look.frame = from.frame;
            look.client = from.client;
            look.placed = from.placed;
            window.toApply.placement = true;
        }
        if (changed.title) {
            look.title = from.title;
            window.toApply.title = true;
        }
        if (changed.bar) {
            look.bar = from.bar;
            window.toApply.bar = true;
            if (look.hasMenu != from.hasMenu) {
                look.hasMenu = from.hasMenu;
                window.toApply.placement = true;  // the strip above the client area
            }
        }
        if (changed.menu) {
            look.menu = from.menu;
            window.toApply.menu = true;
        }
        changed = LookChanges{};
        if (!window.frames) {
            window.frames = wanted.frames;
        }
        window.coreHasFrame = wanted.hasFrameWaiting;
        framesDue = framesDue || (wanted.hasFrameWaiting && CanTakeFrame(window, now));
    }
    return framesDue;
}

bool X11Driver::State::CanTakeFrame(const XWindow& window, Clock::time_point now) const
{
    const bool presenterFree = !window.presenter || window.presenter->Ready(now);
    return !window.frameToShow && presenterFree && now >= window.nextPresent;
}

void X11Driver::State::TakeFrames(Clock::time_point now)
{
    std::lock_guard lock(mutex);
    for (auto& [handle, wanted] : requests) {
        auto found = windows.find(handle);
        if (!wanted.hasFrameWaiting || found == windows.end()) {
            continue;
        }
        XWindow& window = found->second;
        if (!CanTakeFrame(window, now)) {
            continue;
        }
        // Noted as taken first: a frame published from now on rings again.
        wanted.hasFrameWaiting = false;
        window.coreHasFrame = false;
        if (const Frame* newest = window.frames->TakeNewest()) {
            window.frameShown = newest;
            window.frameToShow = true;
            window.nextPresent = now + std::chrono::duration_cast<Clock::duration>(presentInterval);
        }
    }
}

}  // namespace winlayer
