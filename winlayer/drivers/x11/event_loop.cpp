// The driver's thread: takes the core's requests across under their mutex, then, without it,
// carries them out on the X windows, presents frames, handles X events and reports to the core.
#include "drivers/x11/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace winlayer {

EventLoop::~EventLoop()
{
    ClosePopup();
    for (auto& [handle, window] : windows_) {
        DestroyXWindow(handle, window);
    }
}

void EventLoop::Run()
{
    Display* d = x_.display.get();
    const int connection = ConnectionNumber(d);
    std::vector<UserReport> reports;
    for (;;) {
        bool framesDue = false;
        {
            std::lock_guard lock(core_.mutex);
            if (core_.stopping) {
                return;
            }
            core_.wakePending = false;
            framesDue = TakeRequestsLocked(Clock::now());
        }
        if (framesDue) {
            TakeFrames(Clock::now());
        }
        ApplyRequests();
        for (auto& [handle, window] : windows_) {
            window.Present(Clock::now());
        }
        // XPending flushes what was asked for and reads what the server sent; once it says
        // nothing is queued, poll() sees everything that comes later.
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            Handle(event, reports);
        }
        SendToCore(reports);
        NoteReports(reports);
        reports.clear();

        // Frames the core has waiting, and exposed windows, are shown when the window may
        // present again and its presenter is free; a presenter waiting for the server is
        // woken by the server's completion event or acknowledgement, which poll() sees on the
        // connection, and then sends the next parts of its frame.
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (const auto& [handle, window] : windows_) {
            const Clock::time_point free = window.presenter ? window.presenter->ReadyBy() : Clock::time_point::min();
            if (window.coreHasFrame) {
                next = std::min(next, std::max(free, window.nextPresent));
            }
            if (window.repaintWanted) {
                next = std::min(next, std::max(free, now));
            }
            if (window.presenter) {
                next = std::min(next, window.presenter->PartsDueBy(now));
            }
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
            timeout = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 1000));
        }
        pollfd fds[2] = {{connection, POLLIN, 0}, {core_.wake.Fd(), POLLIN, 0}};
        poll(fds, 2, timeout);
        core_.wake.Drain();
    }
}

bool EventLoop::TakeRequestsLocked(Clock::time_point now)
{
    bool framesDue = false;
    // Gone first: a window made since under the same handle is a new one.
    for (const HWND handle : core_.destroyed) {
        auto found = windows_.find(handle);
        if (found != windows_.end()) {
            doomed_.emplace_back(handle, std::move(found->second));
            windows_.erase(found);
        }
    }
    core_.destroyed.clear();

    for (auto& [handle, wanted] : core_.windows) {
        XWindow& window = windows_[handle];
        // Only the parts that changed are copied, so that a new title does not copy the menu
        // bar along; ApplyRequests carries them out.
        window.toApply |= wanted.look.TakeChanges(window.look, window.seen);
        if (!window.frames) {
            window.frames = wanted.frames;
        }
        window.coreHasFrame = wanted.frameWaiting;
        framesDue = framesDue || (wanted.frameWaiting && CanTakeFrame(window, now));
    }
    return framesDue;
}

bool EventLoop::CanTakeFrame(const XWindow& window, Clock::time_point now) const
{
    const bool presenterFree = !window.presenter || window.presenter->Ready(now);
    return !window.frameToShow && presenterFree && now >= window.nextPresent;
}

void EventLoop::TakeFrames(Clock::time_point now)
{
    std::lock_guard lock(core_.mutex);
    for (auto& [handle, wanted] : core_.windows) {
        auto found = windows_.find(handle);
        if (!wanted.frameWaiting || found == windows_.end()) {
            continue;
        }
        XWindow& window = found->second;
        if (!CanTakeFrame(window, now)) {
            continue;
        }
        // Noted as taken first: a frame published from now on rings again.
        wanted.frameWaiting = false;
        window.coreHasFrame = false;
        if (const Frame* newest = window.frames->TakeNewest()) {
            window.frameShown = newest;
            window.frameToShow = true;
            window.nextPresent = now + std::chrono::duration_cast<Clock::duration>(x_.presentInterval);
        }
    }
}

void EventLoop::ApplyRequests()
{
    for (auto& [handle, window] : doomed_) {
        DestroyXWindow(handle, window);
    }
    doomed_.clear();
    for (auto& [handle, window] : windows_) {
        if (window.xid == 0) {
            window.Create(x_);
            // The program's frames come in the screen's pixels from now on.
            if (x_.scale != 1) {
                input::ScaleChanged(handle, x_.scale);
            }
        }
        const LookChanges toApply = std::exchange(window.toApply, LookChanges{});
        if (toApply.placement) {
            window.Place(x_);
        }
        if (toApply.title) {
            window.ApplyTitle(x_);
        }
        if (toApply.placement) {
            window.ApplyVisibility(x_);
        }
        if (toApply.bar) {
            DrawBar(window);
            RefreshPopup(handle, window);
        }
        if (toApply.tracking) {
            ApplyMenuTracking(handle, window);
        }
    }
}

void EventLoop::DestroyXWindow(HWND handle, XWindow& window)
{
    if (popup_.owner == handle) {
        ClosePopup();
    }
    HoldKeyboard(handle, window, false);
    window.Destroy(x_);
}

void EventLoop::NoteReports(const std::vector<UserReport>& reports)
{
    using Kind = UserReport::Kind;
    for (const UserReport& report : reports) {
        XWindow* window = Find(report.window);
        if (window == nullptr || report.serial == 0) {
            continue;
        }
        if (report.kind == Kind::ClientArea) {
            window->displayed.lastReport = report.serial;
        } else if (report.kind == Kind::Minimize || report.kind == Kind::Restore) {
            window->lastStateReport = report.serial;
        }
    }
}

}  // namespace winlayer
