#include "user32/window_dc.h"

#include "gdi32/device_context.h"
#include "user32/driver.h"

namespace winlayer {

HDC NewWindowDeviceContext(const LayerLock& lock, Window& window)
{
    return NewDeviceContext(lock, window.handle, window.surface, window.surfaceOrigin);
}

void SurfaceDamaged(const LayerLock& lock, const Window& window)
{
    CurrentDriver(lock).SurfaceChanged(window.handle, window.surface, window.surfaceOrigin);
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
    if (const Window* window = FindWindowRecord(lock, handle)) {
        SurfaceDamaged(lock, *window);
    }
    return 1;
}
