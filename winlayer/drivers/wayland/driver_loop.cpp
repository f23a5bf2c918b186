// The driver thread: takes the core's requests across under the mutex, then, without it,
// applies them to the windows' surfaces, sends the frames the compositor asked for, handles
// the compositor's events and reports to the core.
#include <poll.h>

#include <cerrno>  // and program_invocation_name
#include <cstdio>
#include <cstring>
#include <utility>

#include "drivers/wayland/driver_state.h"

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
    if (seat.cursorSurface != nullptr) {
        wl_surface_destroy(seat.cursorSurface);
    }
    if (seat.cursorTheme != nullptr) {
        wl_cursor_theme_destroy(seat.cursorTheme);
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
        {
            std::lock_guard lock(core.mutex);
            if (core.stopping) {
                return;
            }
            core.wakePending = false;
            TakeRequestsLocked();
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
        pollfd fds[2] = {{fd, static_cast<short>(POLLIN | (allSent ? 0 : POLLOUT)), 0}, {core.wake.Fd(), POLLIN, 0}};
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
        core.wake.Drain();
        SendToCore(reports);
        NoteReportSerials();
        reports.clear();
    }
}

void WaylandDriver::State::TakeRequestsLocked()
{
    // Gone first: a window made since under the same handle is a new one.
    for (const HWND handle : core.destroyed) {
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
    core.destroyed.clear();

    for (auto& [handle, wanted] : core.windows) {
        WaylandWindow& window = windows[handle];
        window.handle = handle;
        // Only the parts that changed are copied; ApplyRequests carries them out.
        window.toApply |= wanted.look.TakeChanges(window.look, window.seen);
        if (!window.frames) {
            window.frames = wanted.frames;
        }
        // The newest frame, when the compositor has asked for one; noted as taken first, so
        // that a frame published from now on rings again.
        if (wanted.frameWaiting && CanSend(window)) {
            wanted.frameWaiting = false;
            if (const Frame* newest = window.frames->TakeNewest()) {
                window.picture = newest;
                window.pictureNew = true;
            }
        }
        window.coreHasFrame = wanted.frameWaiting;
    }
}

void WaylandDriver::State::NoteReportSerials()
{
    for (const UserReport& report : reports) {
        if (report.kind == UserReport::Kind::ClientArea && report.serial != 0) {
            if (WaylandWindow* window = Find(report.window)) {
                window->lastReport = report.serial;
            }
        }
    }
}

void WaylandDriver::State::ApplyRequests()
{
    for (auto& [handle, window] : windows) {
        if (window.toApply.placement) {
            ApplyVisibility(window);
        }
        if (window.surface == nullptr) {
            continue;  // nothing shown yet: the rest is applied when it is
        }
        const LookChanges changes = std::exchange(window.toApply, LookChanges{});
        if (changes.title) {
            ApplyTitle(window);
        }
        if (changes.placement) {
            ApplyPlacement(window);
        }
        if (changes.bar || changes.tracking) {
            window.stripStale = true;
            ApplyMenuTracking(window);
        }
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
