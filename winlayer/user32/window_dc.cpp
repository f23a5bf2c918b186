#include "user32/window_dc.h"

#include <new>

#include "gdi32/device_context.h"
#include "user32/installed_driver.h"

namespace winlayer {

HDC NewWindowDeviceContext(const LayerLock& lock, Window& window)
{
    return NewDeviceContext(lock, window.handle, window.surface, window.surfaceOrigin, window.scale);
}

void PublishFrame(const LayerLock& lock, Window& window)
{
    Surface& surface = window.surface;
    if (surface.Undrawn()) {
        return;  // the newest frame shows it already
    }
    // The pixels trade places with an older frame's storage, which the next drawing fills.
    const POINT origin{DevicePixels(window.surfaceOrigin.x, window.scale), DevicePixels(window.surfaceOrigin.y, window.scale)};
    try {
        window.frames->Publish(surface.width, surface.height, origin, window.scale, surface.pixels);
    } catch (const std::bad_alloc&) {
        // The storage given back could not grow to the surface's size: the surface is left with
        // nothing to draw on rather than with less than its size, as the process ends for it.
        surface.Resize(0, 0);
        throw;
    }
    surface.HandedOver(window.frames->Published().pixels);
    CurrentDriver(lock).FrameReady(window.handle);
}

}  // namespace winlayer

using namespace winlayer;

HDC WINAPI GetDC(HWND handle)
{
    // There is no screen to draw on outside windows: GetDC(NULL) gives nothing.
    auto lock = LockLayer();
    StopPoint(lock);
    Window* window = FindWindowRecord(lock, handle);
    if (window == nullptr) {
        return nullptr;
    }
    return NewWindowDeviceContext(lock, *window);
}

int WINAPI ReleaseDC(HWND handle, HDC dc)
{
    auto lock = LockLayer();
    StopPoint(lock);
    if (!ReleaseDeviceContext(lock, handle, dc)) {
        return 0;
    }
    if (Window* window = FindWindowRecord(lock, handle)) {
        PublishFrame(lock, *window);
    }
    return 1;
}
