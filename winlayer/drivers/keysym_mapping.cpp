/*
 * Turns a keysym into a virtual key by its offset within four contiguous ranges (small letters,
 * capitals, digits, function keys), and by a switch for the single keys. It keeps no state, so the
 * result depends on the keysym alone.
 */
#include "drivers/keysym_mapping.h"

#include "user32/driver.h"

namespace winlayer {
namespace {

// The keysyms of the X protocol's table that the layer reports. Spelled out here, so that the
// mapping needs neither Xlib's header nor xkbcommon's.
namespace keysym {
constexpr unsigned long kSpace = 0x0020;
constexpr unsigned long k0 = 0x0030;
constexpr unsigned long k9 = 0x0039;
constexpr unsigned long kA = 0x0041;
constexpr unsigned long kZ = 0x005A;
constexpr unsigned long kSmallA = 0x0061;
constexpr unsigned long kSmallZ = 0x007A;
constexpr unsigned long kBackSpace = 0xFF08;
constexpr unsigned long kTab = 0xFF09;
constexpr unsigned long kReturn = 0xFF0D;
constexpr unsigned long kEscape = 0xFF1B;
constexpr unsigned long kLeft = 0xFF51;
constexpr unsigned long kUp = 0xFF52;
constexpr unsigned long kRight = 0xFF53;
constexpr unsigned long kDown = 0xFF54;
constexpr unsigned long kKeypadEnter = 0xFF8D;
constexpr unsigned long kKeypadLeft = 0xFF96;
constexpr unsigned long kKeypadUp = 0xFF97;
constexpr unsigned long kKeypadRight = 0xFF98;
constexpr unsigned long kKeypadDown = 0xFF99;
constexpr unsigned long kF1 = 0xFFBE;
constexpr unsigned long kF12 = 0xFFC9;
constexpr unsigned long kAltLeft = 0xFFE9;
constexpr unsigned long kAltRight = 0xFFEA;
}  // namespace keysym

}  // namespace

UINT VirtualKeyOfKeysym(unsigned long sym)
{
    using namespace keysym;
    // Both cases of a letter give one virtual key, the capital's ASCII code, so the result does
    // not tell whether Shift was held: 0x0063 (c) lies 2 past kSmallA and gives 'A' + 2, 0x43.
    if (sym >= kSmallA && sym <= kSmallZ) {
        return static_cast<UINT>('A' + (sym - kSmallA));
    }
    if (sym >= kA && sym <= kZ) {
        return static_cast<UINT>('A' + (sym - kA));
    }
    // A digit's virtual key is its ASCII code. The keypad's digits have keysyms outside this range
    // and end at the default, 0.
    if (sym >= k0 && sym <= k9) {
        return static_cast<UINT>('0' + (sym - k0));
    }
    // F5, keysym 0xFFC2, lies 4 past kF1 and gives 0x74.
    if (sym >= kF1 && sym <= kF12) {
        return static_cast<UINT>(0x70 + (sym - kF1));  // VK_F1..VK_F12
    }
    switch (sym) {
    case kEscape: return VK_ESCAPE;
    // Left and right Alt become one key here, as do the keypad's arrows and Enter with the main
    // ones below.
    case kAltLeft:
    case kAltRight: return VK_MENU;
    case kLeft:
    case kKeypadLeft: return VK_LEFT;
    case kUp:
    case kKeypadUp: return VK_UP;
    case kRight:
    case kKeypadRight: return VK_RIGHT;
    case kDown:
    case kKeypadDown: return VK_DOWN;
    case kReturn:
    case kKeypadEnter: return VK_RETURN;
    case kSpace: return VK_SPACE;
    case kTab: return 0x09;        // VK_TAB
    case kBackSpace: return 0x08;  // VK_BACK
    default: return 0;
    }
}

}  // namespace winlayer
