// X keysyms to Win32 virtual keys.
#pragma once

#include <windows.h>

namespace winlayer {

// The virtual key of an X keysym, or 0 for a key the layer does not report.
UINT VirtualKeyOfKeysym(unsigned long keysym);

}  // namespace winlayer
