// Device contexts: handles that name a window's client area while they are held.
#pragma once

#include <windows.h>

#include "kernel32/layer_lock.h"

namespace winlayer {

struct Window;

// A new device context for the client area of `window`.
HDC NewDeviceContext(const LayerLock& lock, HWND window);

// The window whose client area `dc` draws on, or null for a released or unknown context.
HWND WindowOfDeviceContext(const LayerLock& lock, HDC dc);

// Gives the context back; false if it was not held for `window`.
bool ReleaseDeviceContext(const LayerLock& lock, HWND window, HDC dc);

// Tells the driver that the window's surface has new pixels.
void SurfaceDamaged(const LayerLock& lock, const Window& window);

}  // namespace winlayer
