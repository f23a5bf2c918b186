/*
 * Turns a keysym into a virtual key by its offset within four contiguous ranges, then by a switch
 * for single keys; callers must take 0 as no key.
 */
#include "drivers/x11/key_mapping.h"

#include <X11/keysym.h>

#include "user32/driver.h"

namespace winlayer {

UINT VirtualKeyOfKeysym(unsigned long keysym)
{
    // Both cases of a letter give the capital's code: XK_c is 2 past XK_a, so it gives 'A' + 2,
    // which is 'C'.
    if (keysym >= XK_a && keysym <= XK_z) {
        return static_cast<UINT>('A' + (keysym - XK_a));
    }
    if (keysym >= XK_A && keysym <= XK_Z) {
        return static_cast<UINT>('A' + (keysym - XK_A));
    }
    if (keysym >= XK_0 && keysym <= XK_9) {
        return static_cast<UINT>('0' + (keysym - XK_0));
    }
    if (keysym >= XK_F1 && keysym <= XK_F12) {
        return static_cast<UINT>(0x70 + (keysym - XK_F1));  // VK_F1..VK_F12
    }
    switch (keysym) {
    case XK_Escape: return VK_ESCAPE;
    case XK_Alt_L:
    case XK_Alt_R: return VK_MENU;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_space: return VK_SPACE;
    case XK_Tab: return 0x09;        // VK_TAB
    case XK_BackSpace: return 0x08;  // VK_BACK
    // Keypad digits end here too, as their keysyms lie outside XK_0 to XK_9.
    default: return 0;
    }
}

}  // namespace winlayer
