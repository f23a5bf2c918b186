// The menu as the core's menu loop tracks it: the bar strip's highlight, and the open pop-up as
// an xdg_popup placed by the compositor under its bar entry (flipped or slid where the screen
// ends), with a grab, so that a click elsewhere on the desktop closes it.
#include "drivers/wayland/driver_state.h"

namespace winlayer {
namespace {

// Both listeners below get the driver state as their data, not a window: `popup` holds at most one
// pop-up, and its owner is looked up by handle when needed.
WaylandDriver::State& DriverOf(void* data) { return *static_cast<WaylandDriver::State*>(data); }

}  // namespace

const xdg_popup_listener WaylandDriver::State::kPopupListener = {
    .configure = [](void*, xdg_popup*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
    .popup_done =
        [](void* data, xdg_popup*) {
            // The compositor closed it: a click away from the program's windows.
            WaylandDriver::State& driver = DriverOf(data);
            // Read before ClosePopup, which resets `popup` and with it the owner the report has to
            // name.
            const HWND owner = driver.popup.owner;
            driver.ClosePopup();
            // The core learns of the dismissal as a press with no spot filled in; the loop hands
            // it over with the other reports once the events are handled.
            UserReport report{UserReport::Kind::MenuPointer, owner};
            report.action = input::PointerAction::Press;
            driver.reports.push_back(report);
        },
    .repositioned = [](void*, xdg_popup*, std::uint32_t) {},
};

// The first configure is what allows drawing: xdg-shell forbids attaching a buffer before it, and
// it must be acknowledged before the commit that answers it, so the ack precedes DrawPopup.
const xdg_surface_listener WaylandDriver::State::kPopupSurfaceListener = {
    .configure =
        [](void* data, xdg_surface* surface, std::uint32_t serial) {
            WaylandDriver::State& driver = DriverOf(data);
            xdg_surface_ack_configure(surface, serial);
            driver.popup.configured = true;
            driver.DrawPopup();
        },
};

// Brings the one pop-up in line with this window's tracking. A move of the highlight within the
// open pop-up keeps the surface and only redraws it; a move from entry 1 to entry 2 closes it and
// opens another.
void WaylandDriver::State::ApplyMenuTracking(WaylandWindow& window)
{
    const MenuTracking& tracking = window.look.tracking;
    const bool entryHasPopup = tracking.barEntry >= 0 &&
                               tracking.barEntry < static_cast<int>(window.look.bar.size()) &&
                               window.look.bar[static_cast<std::size_t>(tracking.barEntry)].opensPopup;
    const bool wanted = tracking.active && tracking.popupOpen && entryHasPopup;
    // Another window's pop-up gives way only when this window wants one, so a bar change in a
    // window without a menu open leaves it alone. The window's own goes when it is no longer
    // wanted or belongs to a different entry.
    if (popup.surface != nullptr &&
        (popup.owner != window.handle ? wanted : !wanted || popup.entry != tracking.barEntry)) {
        ClosePopup();
    }
    if (wanted && popup.surface == nullptr) {
        OpenPopup(window, tracking.barEntry);
    }
    seat.lastMotion = input::MenuSpot{input::MenuSpot::Where::Outside, -2};
    window.stripStale = true;
    // For a pop-up opened just above this does nothing yet, as it is not configured; its first
    // picture comes from the configure handler.
    if (popup.owner == window.handle) {
        DrawPopup();
    }
}

// `entry` must be a valid index into the window's bar, which ApplyMenuTracking has checked. The
// surface gets no buffer here, only its role, place and grab.
void WaylandDriver::State::OpenPopup(WaylandWindow& window, int entry)
{
    xdg_surface* parent = window.xdgSurface != nullptr ? window.xdgSurface
                          : window.frame != nullptr    ? libdecor_frame_get_xdg_surface(window.frame)
                                                       : nullptr;
    // Without an xdg_surface to hang it on, `popup` stays untouched, so the next tracking change
    // tries again.
    if (parent == nullptr) {
        return;
    }
    const MenuEntry& opened = window.look.bar[static_cast<std::size_t>(entry)];
    popup.owner = window.handle;
    popup.entry = entry;
    popup.configured = false;
    popup.surface = wl_compositor_create_surface(connection->compositor);
    if (connection->viewporter != nullptr) {
        popup.viewport = wp_viewporter_get_viewport(connection->viewporter, popup.surface);
    }
    popup.xdgSurface = xdg_wm_base_get_xdg_surface(connection->wmBase, popup.surface);
    xdg_surface_add_listener(popup.xdgSurface, &kPopupSurfaceListener, this);

    xdg_positioner* positioner = xdg_wm_base_create_positioner(connection->wmBase);
    xdg_positioner_set_size(positioner, opened.popupSize.cx, opened.popupSize.cy);
    // Under the entry, its left edge on the entry's, as on Win32. The anchor is in the window
    // geometry's coordinates, which libdecor's frame starts at its title bar.
    int left = static_cast<int>(opened.rect.left);
    int top = static_cast<int>(opened.rect.top);
    if (window.frame != nullptr) {
        libdecor_frame_translate_coordinate(window.frame, left, top, &left, &top);
    }
    xdg_positioner_set_anchor_rect(positioner, left, top, opened.rect.right - opened.rect.left,
                                   opened.rect.bottom - opened.rect.top);
    // For an entry spanning 10 to 60 across and 0 to 24 down, the anchor point is (10, 24) and the
    // pop-up grows right and down from there. Flipped vertically, it grows up from (10, 0)
    // instead.
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_BOTTOM_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    xdg_positioner_set_constraint_adjustment(positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                             XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y |
                                                             XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
    popup.popup = xdg_surface_get_popup(popup.xdgSurface, parent, positioner);
    // The pop-up has taken over the positioner's rules by now, so it need not outlive the request.
    xdg_positioner_destroy(positioner);
    xdg_popup_add_listener(popup.popup, &kPopupListener, this);
    // The grab has to be asked for before the pop-up is mapped, and needs the serial of a real
    // input event; with 0, none noted yet, the pop-up opens without one.
    if (connection->seat != nullptr && seat.GrabSerial() != 0) {
        xdg_popup_grab(popup.popup, connection->seat, seat.GrabSerial());
    }
    // An empty commit: it asks the compositor for the first configure.
    wl_surface_commit(popup.surface);
}

// Harmless when nothing is open. The role objects go before the wl_surface, xdg_popup first, as
// xdg-shell demands.
void WaylandDriver::State::ClosePopup()
{
    if (popup.surface == nullptr) {
        return;
    }
    xdg_popup_destroy(popup.popup);
    xdg_surface_destroy(popup.xdgSurface);
    if (popup.viewport != nullptr) {
        wp_viewport_destroy(popup.viewport);
    }
    wl_surface_destroy(popup.surface);
    // The pointers are only compared, not used; left in place, the focus would name a destroyed
    // surface.
    if (seat.pointerFocus == popup.surface) {
        seat.pointerFocus = nullptr;
    }
    if (seat.keyboardFocus == popup.surface) {
        seat.keyboardFocus = nullptr;
    }
    // Kept across the reset, which also drops the buffers. The owner may be gone from `windows`,
    // hence the lookup.
    const HWND owner = popup.owner;
    popup = PopupState{};
    if (WaylandWindow* window = Find(owner)) {
        window->stripStale = true;
    }
}

void WaylandDriver::State::DrawPopup()
{
    WaylandWindow* owner = Find(popup.owner);
    if (popup.surface == nullptr || !popup.configured || owner == nullptr ||
        popup.entry >= static_cast<int>(owner->look.bar.size())) {
        return;
    }
    const MenuEntry& entry = owner->look.bar[static_cast<std::size_t>(popup.entry)];
    // At scale 1.5, a 200 by 100 pop-up gets a 300 by 150 buffer that the viewport shows at 200 by
    // 100. Without a viewport the scale rounds to 2, an integer as buffer scales must be, and the
    // buffer is 400 by 200.
    const bool fractional = owner->fractional120 > 0 && popup.viewport != nullptr;
    const double scale = fractional ? owner->scale : std::round(owner->scale);
    const int width = ToDevicePixels(static_cast<int>(entry.popupSize.cx), scale);
    const int height = ToDevicePixels(static_cast<int>(entry.popupSize.cy), scale);
    ShmBuffer* buffer = FreeBuffer(popup.buffers, connection->shm, width, height);
    if (buffer == nullptr) {
        return;
    }
    painter->DrawPopup(buffer->Pixels(), scale, entry.popup, owner->look.tracking.popupItem);
    wl_surface_attach(popup.surface, buffer->Buffer(), 0, 0);
    wl_surface_damage(popup.surface, 0, 0, entry.popupSize.cx, entry.popupSize.cy);
    if (fractional) {
        wl_surface_set_buffer_scale(popup.surface, 1);
        wp_viewport_set_destination(popup.viewport, entry.popupSize.cx, entry.popupSize.cy);
    } else {
        wl_surface_set_buffer_scale(popup.surface, static_cast<std::int32_t>(scale));
    }
    wl_surface_commit(popup.surface);
    // The compositor may read the buffer from the commit on, so it must not be drawn into until
    // released; a redraw meanwhile takes the other of the two.
    buffer->MarkBusy();
}

}  // namespace winlayer
