// Device contexts: handles that name a drawing target while they are held. A context carries
// its target surface and where the surface's top-left pixel lies in the context's coordinates;
// gdi32 draws through it and knows no window.
#pragma once

#include <windows.h>

#include "gdi32/surface.h"
#include "kernel32/layer_lock.h"

namespace winlayer {

// A new device context drawing on `surface`, whose top-left pixel is at `origin` in the
// context's coordinates, with `scale` of the surface's pixels to one of the context's (a display
// of more pixels than the program sees: StretchDIBits stretches to the surface's pixels). All
// three are read as they are when something is drawn, so they must stay where they are until
// the context is released or detached. `owner` is what ReleaseDC names it by.
HDC NewDeviceContext(const LayerLock& lock, HWND owner, Surface& surface, const POINT& origin, const double& scale);

// A coordinate of the context in the surface's pixels at `scale`: rounded, so that the edges of
// neighbouring rectangles meet at every scale.
int DevicePixels(int logical, double scale);

// Gives the context back; false if it was not held for `owner`.
bool ReleaseDeviceContext(const LayerLock& lock, HWND owner, HDC dc);

// The surface goes away: contexts still held on it draw nothing from now on, and can still be
// released.
void DetachDeviceContexts(const LayerLock& lock, const Surface& surface);

}  // namespace winlayer
