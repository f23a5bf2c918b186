// StretchDIBits onto a surface: the drawing itself, without device contexts.
#pragma once

#include <windows.h>

#include "gdi32/surface.h"

namespace winlayer {

// Draws the source rectangle of a DIB into the destination rectangle of `surface`,
// exactly as StretchDIBits does on a device context whose drawable area is the whole
// surface and whose stretch mode is the default, BLACKONWHITE. Returns what
// StretchDIBits returns.
int StretchDibToSurface(Surface& surface, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                        int ySrc, int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                        UINT usage, DWORD rop);

}  // namespace winlayer
