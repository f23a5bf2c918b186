// Keysyms to Win32 virtual keys: the X keysyms, which X11 and Wayland (through xkbcommon, whose
// keysyms are the same numbers) both give for a key.
#pragma once

#include <windows.h>

namespace winlayer {

// The virtual key of a keysym, or 0 for a key the layer does not report.
UINT VirtualKeyOfKeysym(unsigned long keysym);

}  // namespace winlayer
