// The driver thread: takes the core's requests across under the mutex, then, without it,
// applies them to the windows' surfaces, sends the frames the compositor asked for, handles
// the compositor's events and reports to the core.
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "drivers/wayland/driver_state.h"
#include "user32/driver.h"  // the layer lock

extern char* program_invocation_name;

namespace winlayer {

WaylandDriver::State::~State()
{
    ClosePopup();
    for (auto& [handle, window] : windows) {
        DestroyRole(window);
    }
    windows.clear();
    if (seat.keyboard != nullptr) {
        wl_keyboard_destroy(seat.keyboard);
    }
    if (seat.pointer != nullptr) {
        wl_pointer_destroy(seat.pointer);
    }
    xkb_state_unref(seat.keys);
    xkb_keymap_unref(seat.keymap);
    xkb_context_unref(seat.context);
    if (decor != nullptr) {
        libdecor_unref(decor);
    }
    wl_display_flush(connection->Display());
}

void WaylandDriver::State::ConnectionLost()
{
    wl_display* display = connection->Display();
    const int error = wl_display_get_error(display);
    std::string why = error == EPROTO ? "a protocol error" : std::strerror(error != 0 ? error : EPIPE);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t id = 0;
        const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
        why += " (" + std::string(interface != nullptr ? interface->name : "unknown") + " " + std::to_string(code) + ")";
    }
    std::fprintf(stderr, "%s: lost the Wayland compositor %s: %s\n", program_invocation_name,
                 connection->Name().c_str(), why.c_str());
    ExitProcess(1);
}

void WaylandDriver::State::Loop()
{
    wl_display* display = connection->Display();
    connection->outputsChanged = [this] {
        for (auto& [handle, window] : windows) {
            UpdateScale(window);
        }
    };
    connection->BindSeat(kSeatListener, this);
    const int fd = wl_display_get_fd(display);
    for (;;) {
        bool framesDue = false;
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
            wakePending = false;
            framesDue = TakeRequestsLocked();
        }
        if (framesDue) {
            FetchFrames();
        }
        ApplyRequests();
        for (auto& [handle, window] : windows) {
            if (window.scaleChanged) {
                UpdateScale(window);
            }
            if (CanSend(window)) {
                Present(window);
            }
        }

        // Events already read are handled first; then what is asked for is sent and the
        // connection waited on, with the wake event, for more.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                ConnectionLost();
            }
        }
        bool allSent = wl_display_flush(display) >= 0;
        if (!allSent && errno != EAGAIN) {
            wl_display_cancel_read(display);
            ConnectionLost();
        }
        pollfd fds[2] = {{fd, static_cast<short>(POLLIN | (allSent ? 0 : POLLOUT)), 0}, {wake.Fd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            wl_display_cancel_read(display);
            ConnectionLost();
        }
        if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            if (wl_display_read_events(display) < 0) {
                ConnectionLost();
            }
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) {
            ConnectionLost();
        }
        wake.Drain();
        SendToCore(reports);
        reports.clear();
    }
}

bool WaylandDriver::State::TakeRequestsLocked()
{
    bool framesDue = false;
    // Gone first: a window made since under the same handle is a new one.
    for (const HWND handle : destroyed) {
        auto found = windows.find(handle);
        if (found != windows.end()) {
            if (popup.owner == handle) {
                ClosePopup();
            }
            DestroyRole(found->second);
            windows.erase(found);
            if (seat.keyboardWindow == handle) {
                seat.keyboardWindow = nullptr;
            }
        }
    }
    destroyed.clear();

    for (auto& [handle, wanted] : requests) {
        WaylandWindow& window = windows[handle];
        window.handle = handle;
        const WaylandLook& from = wanted.look;
        WaylandLook& look = window.look;
        WaylandLookChanges& changed = wanted.changed;
        if (changed.shown) {
            look.visible = from.visible;
            look.minimized = from.minimized;
            window.toApply.shown = true;
        }
        if (changed.placement) {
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
            look.hasMenu = from.hasMenu;
            window.toApply.bar = true;
        }
        if (changed.menu) {
            look.menu = from.menu;
            window.toApply.menu = true;
        }
        changed = WaylandLookChanges{};
        window.coreHasFrame = wanted.hasFrameWaiting;
        framesDue = framesDue || (wanted.hasFrameWaiting && CanSend(window));
    }
    return framesDue;
}

void WaylandDriver::State::FetchFrames()
{
    // The layer lock first, as everywhere: the core calls SurfaceChanged with it held and then
    // takes the mutex. Held only for the copies, each of one frame the compositor asked for.
    const LayerLock layer = LockLayer();
    std::lock_guard lock(mutex);
    for (auto& [handle, wanted] : requests) {
        auto found = windows.find(handle);
        if (!wanted.hasFrameWaiting || wanted.surface == nullptr || found == windows.end() ||
            !CanSend(found->second)) {
            continue;
        }
        WaylandWindow& window = found->second;
        const Surface& surface = *wanted.surface;
        const std::vector<std::uint32_t>& presented = surface.Presented();
        window.picture.width = surface.width;
        window.picture.height = surface.height;
        window.picture.pixels.assign(presented.begin(), presented.end());
        window.pictureOrigin = wanted.frameOrigin;
        window.pictureNew = true;
        wanted.hasFrameWaiting = false;
        window.coreHasFrame = false;
    }
}

void WaylandDriver::State::ApplyRequests()
{
    for (auto& [handle, window] : windows) {
        WaylandLookChanges& changes = window.toApply;
        if (changes.shown) {
            ApplyVisibility(window);
        }
        if (window.surface == nullptr) {
            continue;  // nothing shown yet: the rest is applied when it is
        }
        if (changes.title) {
            ApplyTitle(window);
        }
        if (changes.placement || changes.bar) {
            ApplyPlacement(window);
        }
        if (changes.bar || changes.menu) {
            window.stripStale = true;
            ApplyMenuTracking(window);
        }
        changes = WaylandLookChanges{};
    }
}

WaylandWindow* WaylandDriver::State::Find(HWND handle)
{
    auto found = windows.find(handle);
    return found == windows.end() ? nullptr : &found->second;
}

WaylandWindow* WaylandDriver::State::FindBySurface(wl_surface* surface)
{
    for (auto& [handle, window] : windows) {
        if (window.surface == surface && surface != nullptr) {
            return &window;
        }
    }
    return nullptr;
}

}  // namespace winlayer
