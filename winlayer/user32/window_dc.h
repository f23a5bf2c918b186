// Device contexts of windows: what GetDC, BeginPaint and ReleaseDC give and take back. gdi32 draws
// through them on the window's surface; user32 tells the driver when new pixels are there.
#pragma once

#include <windows.h>

#include "user32/desktop.h"

namespace winlayer {

// A new device context for the client area of `window`: its surface, from the surface's origin.
HDC NewWindowDeviceContext(const LayerLock& lock, Window& window);

// Tells the driver that the window's surface has new pixels.
void SurfaceDamaged(const LayerLock& lock, const Window& window);

}  // namespace winlayer
