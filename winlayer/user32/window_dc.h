// Device contexts of windows: what GetDC, BeginPaint and ReleaseDC give and take back. gdi32 draws
// through them on the window's surface; user32 publishes the surface as the window's newest
// frame and tells the driver it is there.
#pragma once

#include <windows.h>

#include "user32/desktop.h"

namespace winlayer {

// A new device context for the client area of `window`: its surface, from the surface's origin.
HDC NewWindowDeviceContext(const LayerLock& lock, Window& window);

// Publishes the surface into the window's frame mailbox, unless nothing has been drawn since it
// was published last, and tells the driver.
void PublishFrame(const LayerLock& lock, Window& window);

}  // namespace winlayer
