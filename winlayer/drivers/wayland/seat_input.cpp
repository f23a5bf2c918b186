// The seat's keyboard (through xkbcommon: keymap, modifiers, keysyms) and pointer, turned into
// the reports of user32/input.h: keys as virtual keys, the pointer as spots of the menu.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include "drivers/keysym_mapping.h"
#include "drivers/wayland/driver_state.h"

namespace winlayer {
namespace {

using input::MenuSpot;
using input::PointerAction;

// Every listener here must be registered with the driver's State as its data, as SeatCapabilities
// does with `this`; the cast cannot check it.
WaylandDriver::State& DriverOf(void* data) { return *static_cast<WaylandDriver::State*>(data); }

// The empty handlers here and in the pointer's table are needed: libwayland aborts the program
// when an event arrives whose handler is null.
const wl_keyboard_listener kKeyboardListener = {
    .keymap = [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                 std::uint32_t size) { DriverOf(data).Keymap(format, fd, size); },
    .enter =
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
            WaylandDriver::State& driver = DriverOf(data);
            driver.seat.keyboardFocus = surface;
            // An Alt pressed before the focus came must not count as pressed alone when it is
            // released here.
            driver.seat.altAlone = false;
            // A surface that belongs to no window leaves keyboardWindow as it was, which is what
            // KeyboardWindow falls back on.
            if (const HWND focused = driver.FocusedWindow(surface); focused != nullptr) {
                driver.seat.keyboardWindow = focused;
            }
        },
    .leave = [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) { DriverOf(data).seat.keyboardFocus = nullptr; },
    .key = [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t key,
              std::uint32_t state) { DriverOf(data).Key(serial, key, state == WL_KEYBOARD_KEY_STATE_PRESSED); },
    .modifiers =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
           std::uint32_t locked, std::uint32_t group) {
            // There is no state to update until a keymap has been compiled. The compositor sends
            // the layout as one number, so it goes in as the locked layout, with 0 for the
            // depressed and latched ones.
            if (xkb_state* keys = DriverOf(data).seat.keys) {
                xkb_state_update_mask(keys, depressed, latched, locked, 0, 0, group);
            }
        },
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

const wl_pointer_listener kPointerListener = {
    .enter =
        [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
            // Wayland leaves the cursor's image undefined when the pointer enters a surface, so it
            // is set on each enter, with that event's serial.
            DriverOf(data).ShowArrow(serial, surface);
            DriverOf(data).PointerAt(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
        },
    .leave = [](void* data, wl_pointer*, std::uint32_t, wl_surface*) { DriverOf(data).PointerAt(nullptr, 0, 0); },
    .motion =
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
            WaylandDriver::State& driver = DriverOf(data);
            // Motion events name no surface; the one PointerAt kept from the last enter still
            // holds.
            driver.PointerAt(driver.seat.pointerFocus, wl_fixed_to_double(x), wl_fixed_to_double(y));
        },
    .button = [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button,
                 std::uint32_t state) { DriverOf(data).PointerButton(serial, button, state == WL_POINTER_BUTTON_STATE_PRESSED); },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

}  // namespace

const wl_seat_listener WaylandDriver::State::kSeatListener = {
    .capabilities = [](void* data, wl_seat*, std::uint32_t capabilities) { DriverOf(data).SeatCapabilities(capabilities); },
    .name = [](void*, wl_seat*, const char*) {},
};

// Each event carries the full set of capabilities, not a change, so the set is compared with the
// devices already held. A repeated event therefore neither binds a device twice nor destroys one
// twice.
void WaylandDriver::State::SeatCapabilities(std::uint32_t capabilities)
{
    wl_seat* wlSeat = connection->seat;
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && seat.keyboard == nullptr) {
        seat.keyboard = wl_seat_get_keyboard(wlSeat);
        wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, this);
    } else if (!keyboard && seat.keyboard != nullptr) {
        wl_keyboard_destroy(seat.keyboard);
        seat.keyboard = nullptr;
        // No leave event can come through a destroyed keyboard, so the focus is dropped by hand.
        // The keymap and its state stay until another keymap replaces them.
        seat.keyboardFocus = nullptr;
    }
    if (pointer && seat.pointer == nullptr) {
        seat.pointer = wl_seat_get_pointer(wlSeat);
        wl_pointer_add_listener(seat.pointer, &kPointerListener, this);
    } else if (!pointer && seat.pointer != nullptr) {
        wl_pointer_destroy(seat.pointer);
        seat.pointer = nullptr;
        seat.pointerFocus = nullptr;
    }
}

// Takes over `fd`, which is closed on every path. The new keymap replaces the old one only once it
// has compiled; after any earlier failure the previous keymap and state stay in use.
void WaylandDriver::State::Keymap(std::uint32_t format, int fd, std::uint32_t size)
{
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor, so closing it here serves both the failed and the
    // successful case.
    close(fd);
    if (text == MAP_FAILED) {
        return;
    }
    // The context is made with the first keymap and kept for later ones; if it cannot be made, the
    // next keymap event tries again.
    if (seat.context == nullptr) {
        seat.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    }
    xkb_keymap* keymap = seat.context == nullptr
                             ? nullptr
                             : xkb_keymap_new_from_string(seat.context, static_cast<const char*>(text),
                                                          XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // The compiled keymap does not refer to the text, so the text can go whether or not compiling
    // worked.
    munmap(text, size);
    if (keymap == nullptr) {
        return;
    }
    // Both unref calls accept null, as on the first keymap.
    xkb_state_unref(seat.keys);
    xkb_keymap_unref(seat.keymap);
    seat.keymap = keymap;
    // The fresh state has no modifier held until the next modifiers event. It is null if it cannot
    // be made, which Key and the modifiers handler check for.
    seat.keys = xkb_state_new(keymap);
}

// Maps one of the driver's own surfaces to its window; the pop-up's surface counts as the window
// that owns the menu.
HWND WaylandDriver::State::FocusedWindow(wl_surface* surface) const
{
    // Without this check a null surface could match a pop-up that is not open or a window that is
    // hidden, as their surfaces are null too.
    if (surface == nullptr) {
        return nullptr;
    }
    if (surface == popup.surface) {
        return popup.owner;
    }
    for (const auto& [handle, window] : windows) {
        if (window.surface == surface) {
            return handle;
        }
    }
    return nullptr;
}

HWND WaylandDriver::State::KeyboardWindow() const
{
    if (const HWND focused = FocusedWindow(seat.keyboardFocus)) {
        return focused;
    }
    // A surface that is none of the driver's: one of libdecor's frame, which weston gives the
    // keyboard when the frame is clicked. Its window is the one that last had the keyboard.
    return seat.keyboardFocus != nullptr ? seat.keyboardWindow : nullptr;
}

// Turns a key event into at most one report. Most keys are reported when pressed and their release
// is ignored; Alt is reported only on release, and only if it was pressed alone. For Alt+F,
// pressing Alt sets altAlone, pressing F clears it and reports F with Alt held, and releasing Alt
// then reports nothing.
void WaylandDriver::State::Key(std::uint32_t serial, std::uint32_t key, bool pressed)
{
    const HWND handle = KeyboardWindow();
    if (handle == nullptr || seat.keys == nullptr) {
        return;
    }
    // The key's symbol without Shift and the like, as the keyboard's legend shows it.
    const xkb_keycode_t code = key + 8;  // evdev codes, which xkb counts from 8
    const xkb_keysym_t* symbols = nullptr;
    // Level 0 is the unshifted one, taken from the layout now in force, so switching layouts
    // changes the virtual key. The symbols belong to the keymap and are not freed.
    const int count = xkb_keymap_key_get_syms_by_level(seat.keymap, code, xkb_state_key_get_layout(seat.keys, code), 0,
                                                       &symbols);
    const UINT virtualKey = count > 0 ? VirtualKeyOfKeysym(symbols[0]) : 0;
    // The call returns -1 when the keymap has no such modifier, hence the comparison with 0 rather
    // than a plain truth test.
    const bool withAlt = xkb_state_mod_name_is_active(seat.keys, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    // Releases update the serial too, unlike pressSerial, which only presses set; pointerLast
    // tells which device acted last.
    seat.keySerial = serial;
    seat.pointerLast = false;
    if (pressed) {
        // Alt counts when it is released with no other key pressed meanwhile, as on Win32.
        seat.altAlone = virtualKey == VK_MENU;
        // A key without a virtual key is not reported, but it has already cleared altAlone above.
        if (virtualKey != 0 && virtualKey != VK_MENU) {
            reports.push_back(UserReport{UserReport::Kind::Key, handle, static_cast<int>(virtualKey), 0, withAlt});
        }
        return;
    }
    if (virtualKey == VK_MENU && seat.altAlone) {
        seat.altAlone = false;
        reports.push_back(UserReport{UserReport::Kind::Key, handle, VK_MENU, 0, true});
    }
}

// Finds the menu entry or item under a point given in the surface's own coordinates. The default
// MenuSpot stands for a point on neither the bar nor the pop-up.
MenuSpot WaylandDriver::State::SpotAt(HWND handle, const WaylandWindow& window, wl_surface* surface, double x,
                                      double y) const
{
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    if (surface != nullptr && surface == popup.surface && popup.owner == handle) {
        // The pop-up keeps only the index of its bar entry, so it is checked against the bar as it
        // is now before it is used.
        if (popup.entry < 0 || popup.entry >= static_cast<int>(window.look.bar.size())) {
            return MenuSpot{};
        }
        const std::vector<MenuEntry>& items = window.look.bar[static_cast<std::size_t>(popup.entry)].popup;
        const int item = EntryAt(items, px, py);
        return item >= 0 ? MenuSpot{MenuSpot::Where::Popup, item, popup.entry} : MenuSpot{};
    }
    // The bar takes the top Strip() rows of the window's surface: with a strip of 20, row 19 is in
    // it and row 20 is client area.
    if (surface != nullptr && surface == window.surface && py >= 0 && py < window.Strip()) {
        const int entry = EntryAt(window.look.bar, px, py);
        if (entry >= 0) {
            return MenuSpot{MenuSpot::Where::Bar, entry};
        }
    }
    return MenuSpot{};
}

void WaylandDriver::State::PointerAt(wl_surface* surface, double x, double y)
{
    // Kept even when nothing is reported, because button events carry no position and
    // PointerButton reads it from here.
    seat.pointerFocus = surface;
    seat.pointerX = x;
    seat.pointerY = y;
    // Off every window, as after a leave, the open pop-up's owner gets the motion. SpotAt then
    // finds no spot, so the core learns that the pointer has left the items.
    const HWND handle = FocusedWindow(surface) != nullptr ? FocusedWindow(surface) : popup.owner;
    const WaylandWindow* window = handle != nullptr ? Find(handle) : nullptr;
    // Moves count only while the menu is tracked, and only when they reach another entry or item.
    if (window == nullptr || !window->look.tracking.active) {
        return;
    }
    const MenuSpot spot = SpotAt(handle, *window, surface, x, y);
    // Moving within item 3 reports nothing; going on to item 4 reports once.
    if (spot.where == seat.lastMotion.where && spot.position == seat.lastMotion.position) {
        return;
    }
    seat.lastMotion = spot;
    UserReport report{UserReport::Kind::MenuPointer, handle};
    report.action = PointerAction::Motion;
    report.spot = spot;
    reports.push_back(report);
}

void WaylandDriver::State::PointerButton(std::uint32_t serial, std::uint32_t button, bool pressed)
{
    if (button != BTN_LEFT) {
        return;
    }
    if (pressed) {
        // Recorded before the window is looked up, so a press that leads to no report still counts
        // as the latest.
        seat.pressSerial = serial;
        seat.pointerLast = true;
    }
    // A press on a surface that is no window's (libdecor's frame) is a press outside the menu.
    const HWND focused = FocusedWindow(seat.pointerFocus);
    const HWND handle = focused != nullptr ? focused : popup.owner;
    const WaylandWindow* window = handle != nullptr ? Find(handle) : nullptr;
    if (window == nullptr) {
        return;
    }
    // Presses and releases all go to the core, which knows whether its menu loop runs.
    UserReport report{UserReport::Kind::MenuPointer, handle};
    report.action = pressed ? PointerAction::Press : PointerAction::Release;
    report.spot = SpotAt(handle, *window, seat.pointerFocus, seat.pointerX, seat.pointerY);
    reports.push_back(report);
}

}  // namespace winlayer
