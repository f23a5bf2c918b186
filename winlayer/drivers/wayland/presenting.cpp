// Sending a window's pixels: the menu bar strip and the client area composed into a shared
// buffer at the window's scale, sent only when the compositor has asked for a frame.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "drivers/wayland/driver_state.h"

namespace winlayer {
namespace {

const wl_callback_listener kFrameListener = {
    .done =
        [](void* data, wl_callback* callback, std::uint32_t) {
            auto* window = static_cast<WaylandWindow*>(data);
            wl_callback_destroy(callback);
            window->frameCallback = nullptr;
        },
};

// The client area's picture into `target`, the client area at `scale`: the frame's pixels as
// they are when the frame is at that scale (as it is, once the core has taken the scale the
// driver reported), else the nearest of them; black where the frame does not reach (none
// yet: all black).
void ComposePicture(const PixelView& target, const Frame* frame, double scale)
{
    static const Frame kNone;
    const Frame& picture = frame != nullptr ? *frame : kNone;
    const double ratio = picture.scale / scale;
    const auto source = [&](int device, LONG origin) {
        return (ratio == 1 ? device : static_cast<int>(std::floor(device * ratio))) - static_cast<int>(origin);
    };
    for (int y = 0; y < target.height; ++y) {
        const int fromY = source(y, picture.origin.y);
        std::uint32_t* row = &target.At(0, y);
        if (fromY < 0 || fromY >= picture.height) {
            std::fill(row, row + target.width, 0u);
            continue;
        }
        for (int x = 0; x < target.width; ++x) {
            const int fromX = source(x, picture.origin.x);
            row[x] = fromX >= 0 && fromX < picture.width ? picture.At(fromX, fromY) & 0xFFFFFF : 0u;
        }
    }
}

}  // namespace

bool WaylandDriver::State::CanSend(const WaylandWindow& window) const
{
    const bool somethingNew = window.pictureNew || window.coreHasFrame || window.stripStale || window.commitWanted;
    return window.surface != nullptr && window.configured && window.frameCallback == nullptr && somethingNew &&
           window.drawn.cx > 0 && window.drawn.cy > 0;
}

void WaylandDriver::State::DrawStrip(WaylandWindow& window, int width, int height)
{
    window.strip.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    window.stripWidth = width;
    window.stripHeight = height;
    window.stripStale = false;
    if (height == 0) {
        return;
    }
    const MenuTracking& menu = window.look.tracking;
    painter->DrawBar(PixelView{window.strip.data(), width, height, width}, window.scale, window.look.bar,
                     menu.active ? menu.barEntry : -1, menu.popupOpen);
}

void WaylandDriver::State::Present(WaylandWindow& window)
{
    const SIZE logical = window.LogicalSize();
    const bool fractional = window.fractional120 > 0;
    const double scale = fractional ? window.scale : std::round(window.scale);
    const int width = std::max(1, static_cast<int>(std::lround(logical.cx * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(logical.cy * scale)));
    ShmBuffer* buffer = FreeBuffer(window.buffers, connection->shm, width, height);
    if (buffer == nullptr) {
        return;  // the compositor releases one soon; its event wakes the loop
    }
    const int stripHeight = std::min(height, ToDevicePixels(window.Strip(), scale));
    if (window.stripStale || window.stripWidth != width || window.stripHeight != stripHeight) {
        DrawStrip(window, width, stripHeight);
    }
    const PixelView& pixels = buffer->Pixels();
    if (stripHeight > 0) {
        std::memcpy(pixels.pixels, window.strip.data(), window.strip.size() * sizeof(std::uint32_t));
    }
    const PixelView client{&pixels.At(0, stripHeight), width, height - stripHeight, pixels.stride};
    ComposePicture(client, window.picture, scale);

    FrameContent(window);
    wl_surface_attach(window.surface, buffer->Buffer(), 0, 0);
    if (connection->compositorVersion >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(window.surface, 0, 0, width, height);
    } else {
        wl_surface_damage(window.surface, 0, 0, logical.cx, logical.cy);
    }
    if (fractional) {
        wl_surface_set_buffer_scale(window.surface, 1);
        wp_viewport_set_destination(window.viewport, logical.cx, logical.cy);
    } else {
        wl_surface_set_buffer_scale(window.surface, static_cast<std::int32_t>(scale));
    }
    window.frameCallback = wl_surface_frame(window.surface);
    wl_callback_add_listener(window.frameCallback, &kFrameListener, &window);
    wl_surface_commit(window.surface);
    buffer->MarkBusy();
    window.pictureNew = false;
    window.commitWanted = false;
}

}  // namespace winlayer
