// Windows framed on the client, through libdecor, where the compositor draws no frames (it
// offers no xdg-decoration, as GNOME's does not): a title bar with the caption and the buttons,
// moving and resizing by the frame, all drawn and handled by libdecor's plugin. libdecor makes
// the xdg_toplevel; its configures reach the driver as the toplevel's own do.
#include <cerrno>  // program_invocation_name
#include <cstdio>

#include "drivers/wayland/driver_state.h"

namespace winlayer {
namespace {

libdecor_interface decorInterface = {
    .error =
        [](libdecor*, libdecor_error, const char* message) {
            std::fprintf(stderr, "%s: the window's frame (libdecor) failed: %s\n", program_invocation_name, message);
            ExitProcess(1);
        },
    .reserved0 = nullptr,
    .reserved1 = nullptr,
    .reserved2 = nullptr,
    .reserved3 = nullptr,
    .reserved4 = nullptr,
    .reserved5 = nullptr,
    .reserved6 = nullptr,
    .reserved7 = nullptr,
    .reserved8 = nullptr,
    .reserved9 = nullptr,
};

void FrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data)
{
    auto* window = static_cast<WaylandWindow*>(data);
    Configure configure;
    int width = 0;
    int height = 0;
    if (libdecor_configuration_get_content_size(configuration, frame, &width, &height)) {
        configure.width = width;
        configure.height = height;
    }
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    if (libdecor_configuration_get_window_state(configuration, &state)) {
        configure.maximized = (state & LIBDECOR_WINDOW_STATE_MAXIMIZED) != 0;
        configure.fullscreen = (state & LIBDECOR_WINDOW_STATE_FULLSCREEN) != 0;
        configure.activated = (state & LIBDECOR_WINDOW_STATE_ACTIVE) != 0;
    }
    // Acknowledged with the size shown now; the core's answer comes as a placement, and the
    // frame is told again when the window takes it.
    window->decoratedSize = SIZE{};
    window->driver->FrameContent(*window, configuration);
    window->driver->TakeConfigure(*window, configure);
}

libdecor_frame_interface frameInterface = {
    .configure = FrameConfigure,
    .close =
        [](libdecor_frame*, void* data) {
            auto* window = static_cast<WaylandWindow*>(data);
            window->driver->reports.push_back(UserReport{UserReport::Kind::Close, window->handle});
        },
    .commit = [](libdecor_frame*, void* data) { wl_surface_commit(static_cast<WaylandWindow*>(data)->surface); },
    .dismiss_popup = [](libdecor_frame*, const char*, void*) {},
    .reserved0 = nullptr,
    .reserved1 = nullptr,
    .reserved2 = nullptr,
    .reserved3 = nullptr,
    .reserved4 = nullptr,
    .reserved5 = nullptr,
    .reserved6 = nullptr,
    .reserved7 = nullptr,
    .reserved8 = nullptr,
    .reserved9 = nullptr,
};

// The app id, as for the driver's own toplevels.
constexpr char kAppId[] = "plasma";

}  // namespace

bool WaylandDriver::State::UseLibdecor()
{
    if (!decorTried) {
        decorTried = true;
        decor = libdecor_new(connection->Display(), &decorInterface);
    }
    return decor != nullptr;
}

void WaylandDriver::State::CreateDecoratedFrame(WaylandWindow& window)
{
    window.frame = libdecor_decorate(decor, window.surface, &frameInterface, &window);
    libdecor_frame_set_app_id(window.frame, kAppId);
    ApplyTitle(window);
    libdecor_frame_set_capabilities(window.frame,
                                    static_cast<libdecor_capabilities>(LIBDECOR_ACTION_MOVE | LIBDECOR_ACTION_RESIZE |
                                                                       LIBDECOR_ACTION_MINIMIZE |
                                                                       LIBDECOR_ACTION_FULLSCREEN |
                                                                       LIBDECOR_ACTION_CLOSE));
    libdecor_frame_map(window.frame);
}

void WaylandDriver::State::FrameContent(WaylandWindow& window, libdecor_configuration* configuration)
{
    const SIZE size = window.LogicalSize();
    if (window.frame == nullptr || size.cx <= 0 || size.cy <= 0 ||
        (configuration == nullptr && size.cx == window.decoratedSize.cx && size.cy == window.decoratedSize.cy)) {
        return;
    }
    libdecor_state* state = libdecor_state_new(size.cx, size.cy);
    libdecor_frame_commit(window.frame, state, configuration);
    libdecor_state_free(state);
    window.decoratedSize = size;
}

}  // namespace winlayer
