// A window's surface and its xdg-shell toplevel: made when the core shows the window, given
// its title and app id, framed by the compositor (xdg-decoration) or by libdecor
// (decorated_frame.cpp); the compositor's configures reported to the core as the client area.
#include <algorithm>
#include <cstring>

#include "drivers/placement_verdict.h"
#include "drivers/shown_text.h"
#include "drivers/wayland/driver_state.h"

namespace winlayer {
namespace {

// The desktop file's name: docks and task bars find the window's icon by it.
constexpr char kAppId[] = "plasma";

const wl_surface_listener kSurfaceListener = {
    .enter =
        [](void* data, wl_surface*, wl_output* output) {
            auto* window = static_cast<WaylandWindow*>(data);
            window->outputs.push_back(output);
            window->scaleChanged = true;
        },
    .leave =
        [](void* data, wl_surface*, wl_output* output) {
            auto* window = static_cast<WaylandWindow*>(data);
            std::erase(window->outputs, output);
            window->scaleChanged = true;
        },
};

const wp_fractional_scale_v1_listener kFractionalScaleListener = {
    .preferred_scale =
        [](void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
            auto* window = static_cast<WaylandWindow*>(data);
            window->fractional120 = static_cast<int>(scale);
            window->scaleChanged = true;
        },
};

const zxdg_toplevel_decoration_v1_listener kDecorationListener = {
    // Whatever mode the compositor picks, it draws the frame or nobody does: the window itself
    // stays as it is.
    .configure = [](void*, zxdg_toplevel_decoration_v1*, std::uint32_t) {},
};

void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states)
{
    auto* window = static_cast<WaylandWindow*>(data);
    Configure pending;
    pending.width = width;
    pending.height = height;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof *state; ++i) {
        pending.maximized = pending.maximized || state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED;
        pending.fullscreen = pending.fullscreen || state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN;
        pending.activated = pending.activated || state[i] == XDG_TOPLEVEL_STATE_ACTIVATED;
    }
    window->pending = pending;
}

void ToplevelClose(void* data, xdg_toplevel*)
{
    auto* window = static_cast<WaylandWindow*>(data);
    window->driver->reports.push_back(UserReport{UserReport::Kind::Close, window->handle});
}

// The toplevel's configure is in force once the surface's configure that follows it comes.
void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
{
    auto* window = static_cast<WaylandWindow*>(data);
    xdg_surface_ack_configure(surface, serial);
    window->driver->TakeConfigure(*window, window->pending);
}

const xdg_toplevel_listener kToplevelListener = {
    .configure = ToplevelConfigure,
    .close = ToplevelClose,
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const xdg_surface_listener kXdgSurfaceListener = {
    .configure = SurfaceConfigure,
};

}  // namespace

void WaylandDriver::State::CreateRole(WaylandWindow& window)
{
    window.driver = this;
    window.surface = wl_compositor_create_surface(connection->compositor);
    wl_surface_add_listener(window.surface, &kSurfaceListener, &window);
    if (connection->viewporter != nullptr) {
        window.viewport = wp_viewporter_get_viewport(connection->viewporter, window.surface);
    }
    if (connection->fractionalScaleManager != nullptr && window.viewport != nullptr) {
        window.fractionalScale =
            wp_fractional_scale_manager_v1_get_fractional_scale(connection->fractionalScaleManager, window.surface);
        wp_fractional_scale_v1_add_listener(window.fractionalScale, &kFractionalScaleListener, &window);
    }
    window.scaleChanged = true;
    UpdateScale(window);
    if (connection->decorationManager == nullptr && UseLibdecor()) {
        CreateDecoratedFrame(window);
        return;
    }
    window.xdgSurface = xdg_wm_base_get_xdg_surface(connection->wmBase, window.surface);
    xdg_surface_add_listener(window.xdgSurface, &kXdgSurfaceListener, &window);
    window.toplevel = xdg_surface_get_toplevel(window.xdgSurface);
    xdg_toplevel_add_listener(window.toplevel, &kToplevelListener, &window);
    xdg_toplevel_set_app_id(window.toplevel, kAppId);
    ApplyTitle(window);
    if (connection->decorationManager != nullptr) {
        window.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(connection->decorationManager,
                                                                               window.toplevel);
        zxdg_toplevel_decoration_v1_add_listener(window.decoration, &kDecorationListener, &window);
        zxdg_toplevel_decoration_v1_set_mode(window.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    // The first commit, without a buffer, asks the compositor for the first configure.
    wl_surface_commit(window.surface);
}

void WaylandDriver::State::DestroyRole(WaylandWindow& window)
{
    if (window.frameCallback != nullptr) {
        wl_callback_destroy(window.frameCallback);
    }
    if (window.decoration != nullptr) {
        zxdg_toplevel_decoration_v1_destroy(window.decoration);
    }
    if (window.toplevel != nullptr) {
        xdg_toplevel_destroy(window.toplevel);
    }
    if (window.xdgSurface != nullptr) {
        xdg_surface_destroy(window.xdgSurface);
    }
    if (window.frame != nullptr) {
        libdecor_frame_unref(window.frame);
    }
    if (window.fractionalScale != nullptr) {
        wp_fractional_scale_v1_destroy(window.fractionalScale);
    }
    if (window.viewport != nullptr) {
        wp_viewport_destroy(window.viewport);
    }
    if (window.surface != nullptr) {
        wl_surface_destroy(window.surface);
    }
    for (auto& buffer : window.buffers) {
        buffer.reset();
    }
    // Everything the compositor knew of the window goes; what the core asked for stays, to be
    // shown again when the window is.
    WaylandWindow fresh;
    fresh.handle = window.handle;
    fresh.look = window.look;
    fresh.seen = window.seen;
    fresh.toApply = LookChanges{true, true, true, true};
    fresh.drawn = window.drawn;
    fresh.lastReport = window.lastReport;
    fresh.frames = window.frames;
    fresh.picture = window.picture;
    fresh.pictureNew = window.picture != nullptr;
    window = std::move(fresh);
}

void WaylandDriver::State::ApplyTitle(WaylandWindow& window)
{
    const std::string title = AnsiToUtf8(window.look.title);
    if (window.toplevel != nullptr) {
        xdg_toplevel_set_title(window.toplevel, title.c_str());
    } else if (window.frame != nullptr) {
        libdecor_frame_set_title(window.frame, title.c_str());
    }
}

void WaylandDriver::State::ApplyVisibility(WaylandWindow& window)
{
    const Placement& placement = window.look.placement;
    const bool shown = window.surface != nullptr;
    if (placement.visible && !shown) {
        CreateRole(window);
    } else if (!placement.visible && shown) {
        if (popup.owner == window.handle) {
            ClosePopup();
        }
        DestroyRole(window);
        window.toApply = LookChanges{};
        return;
    }
    if (placement.minimized && !window.minimizedByCore && window.surface != nullptr) {
        window.minimizedByCore = true;
        if (window.toplevel != nullptr) {
            xdg_toplevel_set_minimized(window.toplevel);
        } else if (window.frame != nullptr) {
            libdecor_frame_set_minimized(window.frame);
        }
    } else if (!placement.minimized) {
        window.minimizedByCore = false;
    }
}

void WaylandDriver::State::ApplyPlacement(WaylandWindow& window)
{
    const Placement& placement = window.look.placement;
    if (placement.minimized) {
        return;  // the rectangles are the core's icon's; the window keeps its size
    }
    const SIZE wanted{placement.shown.right - placement.shown.left, placement.shown.bottom - placement.shown.top};
    const DisplayedArea display{window.lastReport, RECT{0, 0, window.drawn.cx, window.drawn.cy}};
    const PlacementVerdict verdict = JudgePlacement(display, placement.answers, RECT{0, 0, wanted.cx, wanted.cy});
    if (verdict == PlacementVerdict::Superseded) {
        return;
    }
    window.drawn = wanted;
    // The smallest the compositor may make the window: the core's smallest frame, less what
    // the core's frame adds around what the window shows.
    const SIZE frame{placement.frame.right - placement.frame.left, placement.frame.bottom - placement.frame.top};
    const SIZE smallest{std::max<LONG>(1, kMinimumTrackSize.cx - (frame.cx - wanted.cx)),
                        std::max<LONG>(1, kMinimumTrackSize.cy - (frame.cy - wanted.cy))};
    if (window.toplevel != nullptr) {
        xdg_toplevel_set_min_size(window.toplevel, smallest.cx, smallest.cy);
    } else if (window.frame != nullptr) {
        libdecor_frame_set_min_content_size(window.frame, smallest.cx, smallest.cy);
    }

    const Configure& now = window.configure;
    const bool fullSize = now.maximized || now.fullscreen;
    const bool sizeDiffers = now.width > 0 && now.height > 0 && (wanted.cx != now.width || wanted.cy != now.height);
    if (fullSize && (sizeDiffers || !placement.maximized)) {
        // The core gave the window a size of its own ("Optimal Size"): the compositor holds it
        // maximised or fullscreen no longer.
        window.leavingFullSize = true;
        if (window.toplevel != nullptr) {
            now.fullscreen ? xdg_toplevel_unset_fullscreen(window.toplevel) : xdg_toplevel_unset_maximized(window.toplevel);
        } else if (window.frame != nullptr) {
            now.fullscreen ? libdecor_frame_unset_fullscreen(window.frame) : libdecor_frame_unset_maximized(window.frame);
        }
    } else if (!fullSize) {
        window.floatingClient = window.ClientSize();
    }
    if (sizeDiffers) {
        window.staleSize = SIZE{now.width, now.height};
    }
    window.commitWanted = true;
}

void WaylandDriver::State::TakeConfigure(WaylandWindow& window, const Configure& configure)
{
    const bool wasFullSize = window.configure.maximized || window.configure.fullscreen;
    // A new window counts as the active one in the core, until the compositor says otherwise.
    const bool wasActive = window.configured ? window.configure.activated : true;
    const bool fullSize = configure.maximized || configure.fullscreen;
    // A size the window has left for one the core gave it comes again with every configure
    // that changes nothing else (weston repeats it whenever it activates the window): no news.
    const bool stale = configure.width == window.staleSize.cx && configure.height == window.staleSize.cy &&
                       fullSize == wasFullSize;
    window.staleSize = stale ? window.staleSize : SIZE{};
    window.configure = configure;
    window.configured = true;
    window.commitWanted = true;

    input::ClientAreaSeen seen;
    std::optional<SIZE> size;
    if (window.leavingFullSize) {
        // The answer to taking the maximised state back: the size stays the core's.
        window.leavingFullSize = fullSize;
    } else if (configure.width > 0 && configure.height > 0 && !stale) {
        size = SIZE{configure.width, std::max(0, configure.height - window.Strip())};
    } else if (wasFullSize && !fullSize && window.floatingClient.cx > 0) {
        // Back from maximised or fullscreen, the size left to the client: the one it had before.
        size = window.floatingClient;
    }
    const SIZE client = window.ClientSize();
    if (size && (size->cx != client.cx || size->cy != client.cy)) {
        seen.size = size;
    }
    if (configure.maximized != window.reportedMaximized) {
        window.reportedMaximized = configure.maximized;
        seen.maximized = configure.maximized;
    }
    if (seen.size || seen.maximized) {
        AddClientAreaReport(reports, window.handle, seen);
    }
    if (configure.activated && window.minimizedByCore) {
        window.minimizedByCore = false;
        reports.push_back(UserReport{UserReport::Kind::Restore, window.handle});
    }
    // Another window took the keyboard, or gave it back: the core ends a tracked menu then, as
    // Win32's deactivation does.
    if (configure.activated != wasActive) {
        reports.push_back(UserReport{configure.activated ? UserReport::Kind::Activated : UserReport::Kind::Deactivated,
                                     window.handle});
    }
}

void WaylandDriver::State::UpdateScale(WaylandWindow& window)
{
    window.scaleChanged = false;
    double scale = 1;
    if (window.fractional120 > 0) {
        scale = window.fractional120 / 120.0;
    } else {
        int largest = 0;
        for (wl_output* output : window.outputs) {
            if (const WaylandOutput* known = connection->FindOutput(output)) {
                largest = std::max(largest, known->scale);
            }
        }
        // Not yet on any output: drawn for the largest, as it will most likely be shown there.
        scale = largest > 0 ? largest : connection->LargestScale();
    }
    if (scale != window.scale) {
        window.scale = scale;
        window.stripStale = true;
        window.commitWanted = true;
        UserReport report{UserReport::Kind::Scale, window.handle};
        report.scale = window.fractional120 > 0 ? scale : std::round(scale);
        reports.push_back(report);
        if (popup.owner == window.handle) {
            DrawPopup();
        }
    }
}

}  // namespace winlayer
