// The pointer's image over the driver's surfaces: the cursor theme's arrow (XCURSOR_THEME and
// XCURSOR_SIZE where set, libwayland-cursor's own otherwise), at the window's scale.
#include <wayland-cursor.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "drivers/wayland/driver_state.h"

namespace winlayer {

// `serial` must be that of the pointer's enter event, or the compositor ignores the cursor. The
// theme and the surface are kept in `seat` between calls, and the theme is loaded again only when
// the scale changes or no theme is loaded.
void WaylandDriver::State::ShowArrow(std::uint32_t serial, wl_surface* surface)
{
    const HWND handle = FocusedWindow(surface);
    const WaylandWindow* window = handle != nullptr ? Find(handle) : nullptr;
    if (window == nullptr || seat.pointer == nullptr) {
        return;  // libdecor's frame sets its own
    }
    // Rounded up, so the arrow is scaled down rather than blurred up: 1.25 gives 2, and a 24 pixel
    // cursor is loaded at 48.
    const int scale = std::max(1, static_cast<int>(std::ceil(window->scale)));
    if (seat.cursorTheme == nullptr || seat.cursorScale != scale) {
        if (seat.cursorTheme != nullptr) {
            wl_cursor_theme_destroy(seat.cursorTheme);
        }
        const char* size = std::getenv("XCURSOR_SIZE");
        // Unset, zero, negative or non-numeric sizes all fall back to 24.
        const int pixels = size != nullptr && std::atoi(size) > 0 ? std::atoi(size) : 24;
        seat.cursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), pixels * scale, connection->shm);
        seat.cursorScale = scale;
    }
    wl_cursor* arrow = seat.cursorTheme != nullptr ? wl_cursor_theme_get_cursor(seat.cursorTheme, "left_ptr") : nullptr;
    if (arrow == nullptr && seat.cursorTheme != nullptr) {
        arrow = wl_cursor_theme_get_cursor(seat.cursorTheme, "default");
    }
    if (arrow == nullptr || arrow->image_count == 0) {
        return;
    }
    // Only the first image is shown, so an animated cursor stands still. Its buffer belongs to the
    // theme and is not destroyed here.
    wl_cursor_image* image = arrow->images[0];
    if (seat.cursorSurface == nullptr) {
        seat.cursorSurface = wl_compositor_create_surface(connection->compositor);
    }
    wl_surface_attach(seat.cursorSurface, wl_cursor_image_get_buffer(image), 0, 0);
    wl_surface_set_buffer_scale(seat.cursorSurface, scale);
    wl_surface_damage(seat.cursorSurface, 0, 0, static_cast<std::int32_t>(image->width),
                      static_cast<std::int32_t>(image->height));
    wl_surface_commit(seat.cursorSurface);
    // The hotspot is given in logical pixels: 8 in an image at scale 2 becomes 4.
    wl_pointer_set_cursor(seat.pointer, serial, seat.cursorSurface, static_cast<std::int32_t>(image->hotspot_x) / scale,
                          static_cast<std::int32_t>(image->hotspot_y) / scale);
}

}  // namespace winlayer
